/*
 * Checks the UI texts from three sides: the shipped language files, the reader that finds a key in
 * such a file, and the lookups built on it. The file tests parse each text twice, once with the
 * simple key_lines here and once with language_file_value, so a mistake in one reader shows up
 * against the other. The parse test feeds hand-written snippets to language_file_value. The tr and
 * error tests change the process-wide UI language through UiLanguage, which has to put English
 * back before the next case or test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/error.h"
#include "ormel-rt/text/languages.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/language/i18n.h"

using namespace ormel;

namespace {

// Sets the UI language for one test and puts English back afterwards.
class UiLanguage {
public:
    // The destructor also runs when an ASSERT leaves a test early, so a failure can't leak a
    // language into the next test. It sets English rather than the language found before, so
    // nesting two of these would not bring the outer one back.
    explicit UiLanguage(usize index) { set_ui_language(index); }
    ~UiLanguage() { set_ui_language(kEnglishLanguage); }
};

// The quotes stay in the value so that a test can check the delimiters, which language_file_value
// strips.
struct FileLine {
    std::string key;
    std::string value; // as written, quotes included
};

// The key lines of a language file, read independently of the library's reader: every line
// that is neither empty nor a comment must be `key = "value"`.
std::vector<FileLine> key_lines(std::string_view text, std::string_view code) {
    std::vector<FileLine> out;
    usize pos = 0;
    while (pos < text.size()) {
        usize lf = text.find('\n', pos);
        std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        // A last line without a line feed moves pos to the end of the text, which ends the loop;
        // otherwise pos goes just past the line feed.
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        // Nothing is trimmed here, so a line of spaces or an indented comment is not skipped and
        // fails the separator check below. This is stricter than the library's reader, which
        // accepts both.
        if (line.empty() || line.front() == '#')
            continue;
        // The first separator splits the line, so a value may contain " = " itself. A section
        // header such as [menu] has no separator and is reported, which means shipped files must
        // spell out full keys like menu.search.
        usize sep = line.find(" = ");
        EXPECT_NE(sep, std::string_view::npos) << code << ": " << line;
        // The EXPECT above only records the failure. Skipping the line keeps npos out of substr,
        // and the result comes out one entry short.
        if (sep == std::string_view::npos)
            continue;
        out.push_back({std::string(line.substr(0, sep)), std::string(line.substr(sep + 3))});
    }
    return out;
}

// The {placeholders} of a text, sorted.
std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> out;
    // The search goes on one character after the opening brace, not after the closing one, so
    // "{a{b}" gives both "{a{b}" and "{b}". Repeated placeholders are kept, so using one twice
    // differs from using it once.
    for (usize open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        usize close = text.find('}', open);
        if (close == std::string_view::npos)
            break;
        out.emplace_back(text.substr(open, close - open + 1));
    }
    // A translation may need another word order, so "{result}: {name}" has to compare equal to
    // "{name}: {result}".
    std::sort(out.begin(), out.end());
    return out;
}

// Order matters: entry i is compared with key line i of the English file. A text that is added,
// moved or reworded there needs the same change here.
const std::vector<std::pair<std::string_view, std::string_view>> kEnglish = {
    {"menu.search", "Search:"},
    {"menu.no_matches", "No matches"},
    {"pad.picker_title", "Ormel Mods"},
    {"prompt.ok", "OK"},
    {"prompt.cancel", "Cancel"},
    {"prompt.enter_accepts", "Enter accepts"},
    {"prompt.escape_cancels", "Escape cancels"},
    {"console.title", "Console"},
    {"console.done", "Console: done"},
    {"console.failed", "Console: failed"},
    {"console.command", "console"},
    {"console.result", "{name}: {result}"},
    {"console.result_failed", "{name} failed: {error}"},
    {"runtime.menu_unsupported", "Ormel: the menu can't be shown in this game build"},
    {"error.not_in_game", "Not in the game yet (no player)"},
    {"error.entity_gone", "It no longer exists"},
    {"error.unknown_model", "The game has no such model"},
    {"error.wrong_model_kind", "Wrong kind of model"},
    {"error.model_streaming", "The model is still loading"},
    {"error.model_not_loaded", "The model did not load in time"},
    {"error.unknown_weapon", "The game has no such weapon"},
    {"error.no_inventory", "No inventory"},
    {"error.not_found", "Nothing found"},
    {"error.invalid_argument", "Invalid value: {what}"},
    {"error.refused", "The game refused: {what}"},
    {"error.unsupported", "Not supported in this game build yet: {what}"},
    {"error.io", "File error: {what}"},
    {"error.no_such_export", "No such mod (or it isn't running)"},
    {"error.busy", "The other mod is busy, try again"},
    {"error.not_ready", "Not ready yet"},
    {"error.failed", "Failed: {what}"},
};

// The list is kept by hand, so a new kind of error is not covered until it is added here. Only the
// factories that take the text receive it; entity_gone takes a number instead.
std::vector<Error> one_error_of_each_kind(std::string_view what) {
    return {Error::not_in_game(),     Error::entity_gone(0x1234),    Error::unknown_model(),  Error::wrong_model_kind(),
            Error::model_streaming(), Error::model_not_loaded(),     Error::unknown_weapon(), Error::no_inventory(),
            Error::not_found(),       Error::invalid_argument(what), Error::refused(what),    Error::unsupported(what),
            Error::io(what),          Error::no_such_export(),       Error::busy(),           Error::failed(what),
            Error::not_ready()};
}

} // namespace

TEST(I18nFiles, EnglishHoldsTheFrameworkTexts) {
    std::optional<std::string_view> en = language_file_text("en");
    ASSERT_TRUE(en);
    std::vector<FileLine> lines = key_lines(*en, "en");
    // Fatal, because the loop uses one index for both lists and would run past the shorter one.
    ASSERT_EQ(lines.size(), kEnglish.size());
    for (usize i = 0; i < kEnglish.size(); ++i) {
        EXPECT_EQ(lines[i].key, kEnglish[i].first);
        // The key comes from the independent reader, but the value goes through the library's
        // reader, so its quote handling is tested on the real file as well.
        EXPECT_EQ(language_file_value(*en, kEnglish[i].first), std::string(kEnglish[i].second)) << kEnglish[i].first;
    }
}

TEST(I18nFiles, EveryFileHasEnglishKeysInOrderWithTheSamePlaceholders) {
    // File 0 serves as the English reference. The loop also starts at 0, so English passes through
    // the same format checks and is compared with itself.
    std::string_view en = language_file(0).text;
    std::vector<FileLine> english = key_lines(en, "en");
    for (usize f = 0; f < kLanguageFileCount; ++f) {
        LanguageFile file = language_file(f);
        SCOPED_TRACE(std::string(file.code));
        EXPECT_TRUE(valid_utf8(file.text));
        // The library's reader accepts CRLF, but key_lines splits at the line feed alone and would
        // leave the carriage return at the end of the value.
        EXPECT_EQ(file.text.find('\r'), std::string_view::npos);
        EXPECT_EQ(file.text.find('\t'), std::string_view::npos);
        // Fatal, because back() on an empty view is undefined.
        ASSERT_FALSE(file.text.empty());
        EXPECT_EQ(file.text.back(), '\n');
        EXPECT_TRUE(file.text.starts_with("# ")) << "header comment";

        std::vector<FileLine> lines = key_lines(file.text, file.code);
        ASSERT_EQ(lines.size(), english.size());
        for (usize i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].key, english[i].key) << "line " << i;
            const std::string& raw = lines[i].value;
            // The size check keeps a value that is one lone quote from passing as both its opening
            // and its closing quote.
            EXPECT_TRUE(raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') << lines[i].key;
            std::optional<std::string> value = language_file_value(file.text, lines[i].key);
            ASSERT_TRUE(value) << lines[i].key;
            EXPECT_FALSE(value->empty()) << lines[i].key;
            // The English value is dereferenced without a check. That holds because the pass over
            // file 0 has already asserted a value for each of these keys.
            EXPECT_EQ(placeholders(*value), placeholders(*language_file_value(en, english[i].key))) << lines[i].key;
        }
    }
}

// French sets a space before : ; ! ? and inside guillemets. An ordinary space there lets a line
// break fall between the word and its mark, which then starts the next line alone; only a no-break
// space keeps them together, and the menu and speech fonts both carry U+00A0.
TEST(I18nFiles, NoBreakableSpaceBeforeAPunctuationMark) {
    for (usize f = 0; f < kLanguageFileCount; ++f) {
        LanguageFile file = language_file(f);
        for (const FileLine& line : key_lines(file.text, file.code)) {
            std::optional<std::string> value = language_file_value(file.text, line.key);
            ASSERT_TRUE(value) << file.code << " " << line.key;
            // The last two marks are the UTF-8 bytes of a space before » and of « before a space.
            // A no-break space is the bytes C2 A0, which never match the plain 0x20 searched for
            // here.
            for (std::string_view mark : {" :", " ;", " !", " ?", " \xc2\xbb", "\xc2\xab "})
                EXPECT_EQ(value->find(mark), std::string::npos)
                    << file.code << " " << line.key << ": \"" << *value << "\" has \"" << mark << "\"";
        }
    }
}

TEST(I18nFiles, FilesFollowTheLanguageTable) {
    // Counts the files met so far. Files must come in the same order as the table rows that have
    // strings, so the n-th such row belongs to file n.
    usize next_file = 0;
    for (usize row = 0; row < kLanguageCount; ++row) {
        const LanguageRow& r = kLanguageTable[row];
        EXPECT_EQ(language_file_text(r.code).has_value(), r.has_strings == 1) << r.code;
        if (r.has_strings) {
            // Fatal, so that language_file is not asked for an index past the last file when the
            // table marks too many rows.
            ASSERT_LT(next_file, kLanguageFileCount);
            EXPECT_EQ(language_file(next_file++).code, r.code);
        }
    }
    // Catches the opposite mismatch, a file that no table row accounts for.
    EXPECT_EQ(next_file, kLanguageFileCount);
    // Codes are matched without regard to case, but as a whole: "pt" does not find "pt-BR".
    EXPECT_EQ(language_file_text("PT-br"), language_file_text("pt-BR"));
    EXPECT_FALSE(language_file_text("pt"));
}

TEST(I18nParse, LinesSectionsKeysAndValues) {
    struct Case {
        std::string_view text;
        std::string_view key;
        // nullopt means the key gives no text, which differs from an empty string: k = "" is a
        // valid, empty value.
        std::optional<std::string> want;
    };
    const Case cases[] = {
        // Sections prefix the keys after them, compared byte for byte.
        {"[menu]\nsearch = \"X\"", "menu.search", "X"},
        {"[menu]\nsearch = \"X\"", "search", std::nullopt},
        {"search = \"X\"\n[menu]\n", "search", "X"},
        {"search = \"X\"\n[menu]\n", "menu.search", std::nullopt},
        {"[Menu]\nsearch = \"X\"", "menu.search", std::nullopt},
        {"[ menu ]]]\nsearch = \"X\"", "menu.search", "X"},
        {"[menu]\n[]\nsearch = \"X\"", "search", "X"},
        {"[menu]\nmenu.search = \"X\"", "menu.search", std::nullopt},
        // Key parts: trimmed, quotes stripped, the first '=' splits.
        {"\"menu.search\" = \"X\"", "menu.search", "X"},
        {"menu.search=\"a=b\"", "menu.search", "a=b"},
        {"\xc2\xa0menu.search\xe3\x80\x80=\xe2\x80\x83\"X\"\xe2\x80\xa8", "menu.search", "X"},
        {"a = \"1\"\r\nmenu.search = \"2\"\r\n", "menu.search", "2"},
        // Comments, blank lines and lines without '=' are skipped.
        {"# menu.search = \"X\"\n   # also a comment\n\n", "menu.search", std::nullopt},
        {"menu.search\nmenu.search = \"X\"", "menu.search", "X"},
        // Only the first matching line counts, even when its value gives no text.
        {"menu.search = Search:\nmenu.search = \"X\"", "menu.search", std::nullopt},
        {"menu.search =\nmenu.search = \"X\"", "menu.search", std::nullopt},
        {"menu.search = \"X\"\nmenu.search = \"Y\"", "menu.search", "X"},
        // Quoted values.
        {"k = \"X\" # note", "k", "X"},
        {"k = \"#1 {what}\"", "k", "#1 {what}"},
        {"k = \"\"", "k", ""},
        {"k = \"a\\\"b\\\\c\\nd\\te\"", "k", "a\"b\\c\nd\te"},
        {"k = \"a\\xb\\'\"", "k", "a\\xb\\'"},
        {"k = \"no end", "k", std::nullopt},
        {"k = \"ends in a backslash\\", "k", std::nullopt},
        {"k = \"escaped end\\\"", "k", std::nullopt},
        // \u takes the next 4 characters, \U the next 8, whatever they are.
        {"k = \"A\\u00e9B\"", "k",
         "A\xc3\xa9"
         "B"},
        {"k = \"\\u12\"", "k", std::nullopt},
        {"k = \"\\u+041\"", "k", "A"},
        {"k = \"\\u+41\"", "k", std::nullopt},
        {"k = \"\\U0001F600\"", "k", "\xf0\x9f\x98\x80"},
        {"k = \"\\U+001F600\"", "k", "\xf0\x9f\x98\x80"},
        {"k = \"\\U+01F600\"", "k", std::nullopt},
        {"k = \"\\uD800\"", "k", std::nullopt},
        {"k = \"\\U00110000\"", "k", std::nullopt},
        // Single-quoted values have no escapes.
        {"k = 'a\\nb' tail", "k", "a\\nb"},
        {"k = 'open", "k", std::nullopt},
        // Anything else is no text.
        {"k = X", "k", std::nullopt},
        {"k = 1", "k", std::nullopt},
        {"", "k", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(language_file_value(c.text, c.key), c.want) << c.text << " [" << c.key << "]";
}

TEST(I18nTr, LanguageThenEnglishThenTheKey) {
    struct Case {
        usize language;
        std::string_view key;
        std::string_view want;
    };
    // Numbers are rows of the language table. A key unknown even to English comes back as the key
    // itself, so the empty key gives an empty text.
    const Case cases[] = {
        {0, "menu.search", "Search:"},
        {4, "menu.search", "Suche:"},
        {2, "prompt.cancel", "Cancelar"},
        {6, "prompt.cancel", "Отмена"},
        {20, "pad.picker_title", "Mod Ormel"},
        {20, "console.title", "Bảng lệnh"},               // the command console, not a control panel
        {18, "error.no_inventory", "Δεν έχει υπάρχοντα"}, // what a character carries, not a stock
        {3, "menu.search", "Rechercher\u00a0:"},
        {4, "error.io", "Dateifehler: {what}"},
        {23, "menu.search", "Search:"},          // zh-CN has no texts of its own
        {28, "prompt.ok", "OK"},                 // nor has he
        {1000, "menu.no_matches", "No matches"}, // clamped to the last row
        {0, "menu.other", "menu.other"},
        {4, "menu.other", "menu.other"},
        {4, "", ""},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so English is set again before the next one.
        UiLanguage ui(c.language);
        EXPECT_EQ(tr(c.key), c.want) << c.language << " " << c.key;
    }
}

TEST(I18nTr, UiLanguageIsClampedAndFallsBackToEnglishTexts) {
    // Holds only if the tests that ran earlier in this process have put English back.
    EXPECT_EQ(ui_language(), kEnglishLanguage);
    struct Case {
        usize set;
        usize language;
        usize strings;
    };
    // Two separate answers are checked. Row 21 stays the chosen language, but its texts come from
    // row 0 because it has none. An index past the end, such as 29 or the largest usize, is
    // clamped to the last row, 28.
    const Case cases[] = {{0, 0, 0}, {4, 4, 4}, {20, 20, 20}, {21, 21, 0}, {28, 28, 0}, {29, 28, 0}, {~usize{0}, 28, 0}};
    for (const Case& c : cases) {
        UiLanguage ui(c.set);
        EXPECT_EQ(ui_language(), c.language) << c.set;
        EXPECT_EQ(ui_strings_language(), c.strings) << c.set;
    }
    // This lookup ignores the case of the code but does not fall back: a language without a file
    // gives nullopt, not the English text, and "search" does not match menu.search.
    EXPECT_EQ(find_language_file("DE", "menu.search"), "Suche:");
    EXPECT_EQ(find_language_file("ja", "menu.search"), std::nullopt);
    EXPECT_EQ(find_language_file("en", "search"), std::nullopt);
}

TEST(I18nError, LocalizedFillsWhatWithTheCarriedText) {
    struct Case {
        usize language;
        Error error;
        std::string_view want;
    };
    // The placeholder is filled in one pass. With "{what} {what}" as the carried text, "Failed:
    // {what}" becomes "Failed: {what} {what}" and stops there; scanning the result again would
    // replace the inserted text too.
    const Case cases[] = {
        {0, Error::io("settings.toml"), "File error: settings.toml"},
        {0, Error::busy(), "The other mod is busy, try again"},
        {0, Error::entity_gone(0xDEAD0), "It no longer exists"},
        {4, Error::invalid_argument("radius"), "Ungültiger Wert: radius"},
        {3, Error::unsupported("blips"), "Pas encore pris en charge dans cette version du jeu\u00a0: blips"},
        {23, Error::failed("x"), "Failed: x"},
        // The carried text goes in as it is, even when it looks like a placeholder.
        {0, Error::failed("{what} {what}"), "Failed: {what} {what}"},
        {0, Error::refused(""), "The game refused: "},
    };
    for (const Case& c : cases) {
        UiLanguage ui(c.language);
        EXPECT_EQ(localized_error(c.error), c.want) << c.error.debug();
    }
}

TEST(I18nError, EveryKindHasItsTextInEveryLanguage) {
    // Angle brackets keep the carried text apart from the {what} placeholder, so the checks below
    // can tell a filled text from an unfilled one.
    const std::string_view what = "<what>";
    for (usize row = 0; row < kLanguageCount; ++row) {
        // Rows without strings show the English texts, so running them would repeat the same
        // checks.
        if (!kLanguageTable[row].has_strings)
            continue;
        UiLanguage ui(row);
        for (const Error& e : one_error_of_each_kind(what)) {
            std::string text = localized_error(e);
            SCOPED_TRACE(std::string(kLanguageTable[row].code) + " " + e.debug());
            // A lookup that finds no text returns the key, so getting the key back means that
            // neither this language nor English has the text.
            EXPECT_NE(text, Error::language_key(e.kind()));
            EXPECT_EQ(text.find("{what}"), std::string::npos);
            // Checked in both directions: a kind that carries text must show it, and one that does
            // not must not.
            EXPECT_EQ(text.find(what) != std::string::npos, Error::carries_text(e.kind()));
        }
    }
}
