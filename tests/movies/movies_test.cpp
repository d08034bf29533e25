// The generated movies, read back with the tests' own reader: container layout, fonts, the
// embedding in the library, the speech advance table, the menu fonts' coverage of the language
// files, and every method body through the structural checks of abc_reader.h.

#include "abc_reader.h"
#include "movie_reader.h"
#include "movies.gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

using namespace movietest;

namespace {

// These codes are the tag numbers of the SWF container format; load() branches on four of them,
// and the layout test expects all seven in a fixed sequence.
constexpr std::uint16_t tag_end = 0, tag_show_frame = 1, tag_file_attributes = 69, tag_define_font3 = 75,
                        tag_symbol_class = 76, tag_do_abc = 82, tag_define_font_name = 88;

// One row describes one movie: the generated file, the same bytes as the library embeds them, the
// name of the root class and the font names. The order of fonts matters, because the tests compare
// it index by index with the order of the font tags and take index 1 for the bold face.
struct Expected {
    const char* file;
    const unsigned char* embedded;
    unsigned long long embedded_size;
    const char* document;
    std::vector<std::string> fonts; // regular, bold
};

// The table is built on the first call, so it is ready whenever the suite instantiation asks for
// it, whatever the order of static initialisation.
const std::vector<Expected>& expected_movies() {
    static const std::vector<Expected> movies = {
        {"menu.gfx",
         ormel::assets::menu_movie,
         ormel::assets::menu_movie_size,
         "MenuView",
         {"MenuFont", "MenuFontBold"}},
        {"speech.gfx",
         ormel::assets::speech_movie,
         ormel::assets::speech_movie_size,
         "SpeechView",
         {"SpeechFont", "SpeechFontBold"}},
    };
    return movies;
}

// Tag offsets in movie count from the start of file, so the two have to stay together. fonts and
// font_names are filled in tag order; once their sizes are known to match, entry i of both should
// concern the same face.
struct Loaded {
    Bytes file;
    Movie movie;
    std::vector<Font> fonts;
    std::vector<FontName> font_names;
    DoAbc code;
    Abc abc;
    std::vector<std::pair<std::uint16_t, std::string>> symbols;
};

// Reads one movie completely; any structural fault fails the calling test.
Loaded load(const std::string& name) {
    Loaded l;
    auto bytes = read_file(std::string(ORMEL_MOVIES_DIR) + "/" + name);
    // A fatal ASSERT only compiles in a function returning void, so this one records the failure
    // and returns an empty Loaded. Callers therefore have to check sizes with ASSERT before they
    // index into the result.
    EXPECT_TRUE(bytes) << name << " was not generated";
    if (!bytes)
        return l;
    l.file = *bytes;
    // The readers answer with an empty text on success and with the fault otherwise, so comparing
    // with "" prints the reason when the test fails.
    EXPECT_EQ(read_movie(l.file, l.movie), "") << name;
    for (const auto& t : l.movie.tags) {
        if (t.code == tag_define_font3) {
            Font f;
            EXPECT_EQ(read_define_font3(l.file, t, f), "") << name;
            l.fonts.push_back(f);
        } else if (t.code == tag_define_font_name) {
            FontName n;
            EXPECT_EQ(read_define_font_name(l.file, t, n), "") << name;
            l.font_names.push_back(n);
        } else if (t.code == tag_do_abc) {
            // read_do_abc has to come first: it fills l.code.abc, the byte block that read_abc
            // then parses.
            EXPECT_EQ(read_do_abc(l.file, t, l.code), "") << name;
            EXPECT_EQ(read_abc(l.code.abc, l.abc), "") << name;
        } else if (t.code == tag_symbol_class) {
            EXPECT_EQ(read_symbol_class(l.file, t, l.symbols), "") << name;
        }
    }
    return l;
}

// Names are compared in the form qname_text gives: a class in a package reads "flash.text:Font", a
// top-level one just "MenuView". The pointer leads into abc and is good only as long as that
// object lives; an unknown name gives nullptr.
const AbcInstance* find_class(const Abc& abc, const std::string& name) {
    for (const auto& inst : abc.instances)
        if (abc.qname_text(inst.name) == name)
            return &inst;
    return nullptr;
}

// name -> parameter count of a class's instance methods (static ones with static = true).
std::map<std::string, std::uint32_t> methods_of(const Abc& abc, const std::string& cls, bool on_class = false) {
    // Entry i of instances and entry i of classes describe the same class in an ABC block, which
    // is why one index serves both lists. Trait kind 1 is a method, and its index leads into the
    // shared method table. An unknown class or an index outside the table adds nothing, so a
    // caller using at() gets an exception, which gtest reports as a failure.
    std::map<std::string, std::uint32_t> out;
    for (std::size_t i = 0; i < abc.instances.size(); ++i) {
        if (abc.qname_text(abc.instances[i].name) != cls)
            continue;
        const auto& traits = on_class ? abc.classes[i].traits : abc.instances[i].traits;
        for (const auto& t : traits)
            if (t.kind == 1 && t.index < abc.methods.size())
                out[abc.qname_text(t.name)] = abc.methods[t.index].param_count;
    }
    return out;
}

// Trait kind 0 is a variable slot. A missing class gives an empty set, so a test asking for one of
// its variables fails instead of dereferencing null.
std::set<std::string> slots_of(const Abc& abc, const std::string& cls) {
    std::set<std::string> out;
    if (const auto* inst = find_class(abc, cls))
        for (const auto& t : inst->traits)
            if (t.kind == 0)
                out.insert(abc.qname_text(t.name));
    return out;
}

std::vector<char32_t> utf8_code_points(const Bytes& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = text[i];
        // The lead byte decides the length and leaves its low bits as the start of the value. For
        // E2 80 A6, E2 >> 4 is 14, so the length is 3 and the start is 2; adding six bits twice
        // gives 0x80 and then 0x2026. Well-formed text is expected, and a sequence cut off by the
        // end of the text stops there.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (text[i + k] & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Adds the characters of every language file in dir; an empty answer, or what is wrong (no folder,
// no files, a file that cannot be read), so that a missing folder cannot pass for full coverage.
std::string language_characters(const std::filesystem::path& dir, std::set<char32_t>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "no language folder " + dir.string();
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        auto text = read_file(entry.path().string());
        if (!text)
            return "cannot read " + entry.path().string();
        // Counting the files tells an empty folder from one whose files were read; both would
        // otherwise end the loop without complaint.
        ++files;
        // Control characters such as line breaks, DEL and the byte order mark are never drawn, so
        // the fonts need no glyph for them.
        for (char32_t c : utf8_code_points(*text))
            if (c >= 0x20 && c != 0x7F && c != 0xFEFF)
                out.insert(c);
    }
    if (ec || files == 0)
        return "no language files in " + dir.string();
    return {};
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Expected.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.file; }

class EachMovie : public ::testing::TestWithParam<Expected> {};

} // namespace

TEST_P(EachMovie, ContainerHasTheFrameworksLayout) {
    const Expected& e = GetParam();
    Loaded l = load(e.file);
    // An unreadable movie leaves no tags, and front() further down must not be called on an empty
    // list.
    ASSERT_FALSE(l.movie.tags.empty());
    EXPECT_EQ(l.movie.signature, "GFX");
    EXPECT_EQ(l.movie.version, 10);
    EXPECT_EQ(l.movie.xmin, 0);
    EXPECT_EQ(l.movie.ymin, 0);
    EXPECT_GT(l.movie.xmax, 0);
    EXPECT_GT(l.movie.ymax, 0);
    EXPECT_EQ(l.movie.frame_count, 1);

    // FileAttributes (AS3) first, each font with its name tag, one code block, the symbol table,
    // one frame, end.
    std::vector<std::uint16_t> codes;
    for (const auto& t : l.movie.tags)
        codes.push_back(t.code);
    // With two fonts the expected sequence is 69, 75, 88, 75, 88, 82, 76, 1, 0. Comparing whole
    // lists also catches an extra, missing or repeated tag.
    std::vector<std::uint16_t> want = {tag_file_attributes};
    for (std::size_t i = 0; i < e.fonts.size(); ++i)
        want.insert(want.end(), {tag_define_font3, tag_define_font_name});
    want.insert(want.end(), {tag_do_abc, tag_symbol_class, tag_show_frame, tag_end});
    EXPECT_EQ(codes, want);
    const Tag& attributes = l.movie.tags.front();
    // The length is settled before the flag byte is read from the tag's body.
    ASSERT_EQ(attributes.length, 4u);
    EXPECT_TRUE(l.file[attributes.offset] & 0x08) << "ActionScript 3 flag";
}

TEST_P(EachMovie, LibraryEmbedsExactlyTheGeneratedBytes) {
    const Expected& e = GetParam();
    Loaded l = load(e.file);
    // Equal sizes come first, because memcmp reads l.file.size() bytes from both sides and would
    // otherwise run past a shorter embedded array.
    ASSERT_EQ(e.embedded_size, l.file.size());
    EXPECT_EQ(std::memcmp(e.embedded, l.file.data(), l.file.size()), 0);
}

TEST_P(EachMovie, FontsAreNamedSortedAndBoundToTheirClasses) {
    const Expected& e = GetParam();
    Loaded l = load(e.file);
    ASSERT_EQ(l.fonts.size(), e.fonts.size());
    std::map<std::uint16_t, std::string> bound(l.symbols.begin(), l.symbols.end());
    // The map keeps one entry per id, so a repeated id makes it smaller than the list. This has to
    // be compared before bound[0] below, since operator[] adds an entry for an id that is absent.
    // Id 0 is the movie's root rather than a font.
    EXPECT_EQ(l.symbols.size(), bound.size()) << "one class per symbol";
    EXPECT_EQ(bound[0], e.document);
    const AbcInstance* doc = find_class(l.abc, e.document);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(l.abc.qname_text(doc->super_name), "flash.display:MovieClip");

    for (std::size_t i = 0; i < l.fonts.size(); ++i) {
        const Font& f = l.fonts[i];
        EXPECT_EQ(f.name, e.fonts[i]);
        EXPECT_EQ(f.bold(), i == 1) << f.name;
        EXPECT_EQ(bound[f.id], f.name) << "font class bound to the font";
        const AbcInstance* cls = find_class(l.abc, f.name);
        ASSERT_NE(cls, nullptr) << f.name;
        EXPECT_EQ(l.abc.qname_text(cls->super_name), "flash.text:Font");
        // adjacent_find with greater_equal stops at the first neighbours where the left code is
        // not smaller, so it catches duplicates as well as codes out of order.
        EXPECT_TRUE(std::adjacent_find(f.codes.begin(), f.codes.end(), std::greater_equal<>()) == f.codes.end())
            << f.name << ": code table not strictly ascending";
        // Advances are matched to codes by position, so both lists need the same length.
        EXPECT_EQ(f.advances.size(), f.codes.size()) << f.name << " has no layout";
        EXPECT_GT(f.ascent, 0);
        EXPECT_GT(f.descent, 0);
    }
    // Both faces of a movie draw the same characters.
    EXPECT_EQ(l.fonts[0].codes, l.fonts[1].codes);
}

TEST_P(EachMovie, EveryFontCarriesTheFontsLicenceNotice) {
    auto notice = read_file(std::string(ORMEL_SOURCE_DIR) + "/assets/fonts/NOTICE.txt");
    ASSERT_TRUE(notice);
    const std::string text(notice->begin(), notice->end());
    // The notice is checked for its key passages before the fonts are compared with it; otherwise
    // a truncated notice copied faithfully into the fonts would pass. One passage contains a line
    // break, so rewrapping the notice's text fails here.
    for (const char* part : {"Copyright (c) 2003 by Bitstream, Inc.", "Copyright (c) 2006 by Tavmjong Bah.",
                             "Permission is hereby granted", "shall\nbe included in all copies"})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    Loaded l = load(GetParam().file);
    ASSERT_EQ(l.font_names.size(), l.fonts.size());
    for (std::size_t i = 0; i < l.fonts.size(); ++i) {
        EXPECT_EQ(l.font_names[i].id, l.fonts[i].id);
        EXPECT_EQ(l.font_names[i].name, l.fonts[i].name);
        EXPECT_EQ(l.font_names[i].copyright, text) << l.fonts[i].name;
    }
}

TEST_P(EachMovie, EveryMethodBodyPassesTheVerifierChecks) {
    Loaded l = load(GetParam().file);
    EXPECT_EQ(l.code.flags, 1u) << "lazily initialised code block";
    EXPECT_EQ(l.abc.major, 46);
    EXPECT_EQ(l.abc.minor, 16);
    ASSERT_FALSE(l.abc.bodies.empty());
    std::set<std::uint32_t> with_body;
    for (const auto& body : l.abc.bodies) {
        // insert() reports false for a method index already seen, which exposes a second body for
        // the same method.
        EXPECT_TRUE(with_body.insert(body.method).second) << "two bodies for one method";
        EXPECT_EQ(verify_body(l.abc, body), "") << l.abc.string_at(l.abc.methods.at(body.method).name);
    }
    // The set holds distinct indices, so equal sizes mean that no method is left without code.
    EXPECT_EQ(with_body.size(), l.abc.methods.size()) << "every method has a body";
    for (const auto& inst : l.abc.instances)
        EXPECT_LT(inst.iinit, l.abc.methods.size());
    ASSERT_EQ(l.abc.scripts.size(), 1u);
    EXPECT_EQ(l.abc.scripts[0].traits.size(), l.abc.classes.size()) << "the script defines every class";
}

// The suffix of a test name may hold only letters, digits and underscores, so the root class name
// is used instead of the file name with its dot.
INSTANTIATE_TEST_SUITE_P(Movies, EachMovie, ::testing::ValuesIn(expected_movies()),
                         [](const auto& info) { return std::string(info.param.document); });

TEST(MenuMovie, RootOffersTheFrameworksMethods) {
    Loaded l = load("menu.gfx");
    auto view = methods_of(l.abc, "MenuView");
    // at() throws when the method is absent, so a renamed method fails the test just as a changed
    // parameter count does.
    EXPECT_EQ(view.at("ormel_set"), 8u);
    EXPECT_EQ(view.at("ormel_hide"), 0u);
    EXPECT_EQ(view.at("ormel_images"), 1u);
    EXPECT_EQ(methods_of(l.abc, "ImageLayer").at("ormel_images"), 1u);
}

TEST(MenuMovie, FontsCoverEveryCharacterTheMenusShow) {
    Loaded l = load("menu.gfx");
    ASSERT_EQ(l.fonts.size(), 2u);
    std::set<char32_t> need;
    // The two ranges leave out 0x7F to 0x9F, which are control codes without a glyph.
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        need.insert(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        need.insert(c);
    need.insert(0x203A); // submenu mark
    need.insert(0x2026); // ellipsis of a cut text
    // Characters from the language files join those already in need; on failure the comparison
    // prints what is wrong with the folder.
    ASSERT_EQ(language_characters(std::filesystem::path(ORMEL_SOURCE_DIR) / "assets" / "lang", need), "");
    for (const Font& f : l.fonts) {
        std::set<char32_t> have(f.codes.begin(), f.codes.end());
        for (char32_t c : need)
            EXPECT_TRUE(have.count(c)) << f.name << " lacks U+" << std::hex << unsigned(c);
    }
}

TEST(MenuMovie, CoverageCheckFailsWithoutLanguageFiles) {
    namespace fs = std::filesystem;
    const fs::path empty = fs::path(::testing::TempDir()) / "ormel_no_language_files";
    // An interrupted earlier run may have left files here, which would make the folder count as
    // filled.
    fs::remove_all(empty);
    fs::create_directories(empty);
    std::set<char32_t> need;
    // The missing folder and the existing but empty one take different exits of
    // language_characters, so both are tried.
    EXPECT_NE(language_characters(empty / "missing", need), "");
    EXPECT_NE(language_characters(empty, need), "");
    EXPECT_TRUE(need.empty());
    fs::remove_all(empty);
}

TEST(SpeechMovie, RootOffersTheFrameworksMethodAndVariables) {
    Loaded l = load("speech.gfx");
    EXPECT_EQ(methods_of(l.abc, "SpeechView").at("speech_frame"), 1u);
    auto slots = slots_of(l.abc, "SpeechView");
    // Both names have to be variable slots: a getter or method of the same name has another trait
    // kind and would not be found.
    EXPECT_TRUE(slots.count("speech_stage"));
    EXPECT_TRUE(slots.count("speech_error"));
    EXPECT_NE(find_class(l.abc, "SpeechLine"), nullptr);
}

TEST(SpeechMovie, FontsHoldExactlyTheSpeechGlyphsWithTheTablesAdvances) {
    std::vector<char32_t> want;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        want.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        want.push_back(c);
    for (char32_t c :
         {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2605, 0x2665, 0x2666, 0x2660, 0x2663,
          0x25CF, 0x25A0, 0x25B2, 0x260E, 0x26A0, 0x2620, 0x266A, 0x2709, 0x2713, 0x2717, 0x2691, 0x2694})
        want.push_back(c);
    // The symbols above are not in code order, while the fonts and the advance table are, and the
    // loop below compares all of them by position.
    std::sort(want.begin(), want.end());
    // 95 characters from 0x20 to 0x7E, 96 from 0xA0 to 0xFF and 25 listed ones make 216.
    ASSERT_EQ(want.size(), 216u);

    using ormel::assets::speech_glyph_advances;
    // The count is settled before the loop, which indexes the table up to want.size().
    ASSERT_EQ(ormel::assets::speech_glyph_count, want.size());
    Loaded l = load("speech.gfx");
    ASSERT_EQ(l.fonts.size(), 2u);
    for (std::size_t i = 0; i < want.size(); ++i) {
        // A table advance of 651 becomes 651 * 20480 / 2048 = 6510 movie units. Multiplying before
        // dividing keeps the integer result exact.
        const auto& g = speech_glyph_advances[i];
        EXPECT_EQ(g.code_point, want[i]);
        EXPECT_EQ(l.fonts[0].codes.at(i), want[i]);
        EXPECT_EQ(l.fonts[1].codes.at(i), want[i]);
        // The movie's fonts use an EM of 20480 units, the table 1/2048 em.
        EXPECT_EQ(l.fonts[0].advances.at(i), g.regular * 20480 / ormel::assets::speech_advance_units_per_em)
            << "regular U+" << std::hex << unsigned(want[i]);
        EXPECT_EQ(l.fonts[1].advances.at(i), g.bold * 20480 / ormel::assets::speech_advance_units_per_em)
            << "bold U+" << std::hex << unsigned(want[i]);
        EXPECT_GE(g.regular, 563);
        EXPECT_LE(g.regular, 2551);
        EXPECT_GE(g.bold, 563);
        EXPECT_LE(g.bold, 2551);
    }

    // An absent character gives {-1, -1}, which equals no known pair and so shows up as a failure.
    auto advance = [&](char32_t c) {
        for (std::size_t i = 0; i < want.size(); ++i)
            if (speech_glyph_advances[i].code_point == c)
                return std::pair<int, int>{speech_glyph_advances[i].regular, speech_glyph_advances[i].bold};
        return std::pair<int, int>{-1, -1};
    };
    // These advances are written out by hand because the loop above only proves that table and
    // movie agree; both could carry the same wrong value.
    const std::pair<char32_t, std::pair<int, int>> known[] = {
        {U' ', {651, 713}},   {U'a', {1255, 1382}},   {U'i', {569, 702}},     {U'W', {2025, 2259}},
        {U'?', {1087, 1188}}, {0x2026, {2048, 2048}}, {0x2605, {1836, 1836}},
    };
    for (const auto& [c, adv] : known)
        EXPECT_EQ(advance(c), adv) << "U+" << std::hex << unsigned(c);
}
