// Speech text as the speech fonts draw it: safe text, name tags, glyph advances and
// the wrapping of rows into a box.
#include <gtest/gtest.h>

#include <string>

#include "ormel/speech/board.h"
#include "ormel/speech/speech_text.h"

namespace {

using namespace ormel;

std::string times(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(SpeechText, SafeTextFoldsWhiteSpaceAndReplacesMissingGlyphs) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"  Hey \t\n  you  ", "Hey you"},
        {"a\xC2\xA0\xE2\x80\x83"
         "b",
         "a b"},                                                  // no-break and em space
        {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"}, // in the fonts
        {"\xE6\x97\xA5\xE6\x9C\xAC.", "??."},                     // not in the fonts
        {"\xE2\x98\x85", "\xE2\x98\x85"},                         // an icon
        {"bad \xFF\xC3 bytes", "bad ?? bytes"},
        {" \r\n ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(speech_safe_text(c.in), c.out);
    }
}

TEST(SpeechText, NameTags) {
    EXPECT_EQ(speech_name_tag("Rico", -1), "Rico");
    EXPECT_EQ(speech_name_tag(" La\tmar ", 0x2605), "\xE2\x98\x85 La mar");
    EXPECT_EQ(speech_name_tag("", 0x2605), "\xE2\x98\x85");
    EXPECT_EQ(speech_name_tag("", -1), "");
    BoardLine line;
    line.speaker = "Bob";
    line.icon = 0x2665;
    EXPECT_EQ(speech_line_text(line), "\xE2\x99\xA5 Bob");
}

TEST(SpeechText, GlyphAdvancesOfBothFaces) {
    struct Case {
        char32_t cp;
        u32 regular, bold;
    };
    const Case cases[] = {{U' ', 651, 713},   {U'a', 1255, 1382},   {U'i', 569, 702},     {U'W', 2025, 2259},
                          {U'?', 1087, 1188}, {0x2026, 2048, 2048}, {0x2605, 1836, 1836}, {0x65E5, 1087, 1188}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<u32>(c.cp));
        EXPECT_EQ(speech_glyph_advance(c.cp, SpeechFace::Regular), c.regular);
        EXPECT_EQ(speech_glyph_advance(c.cp, SpeechFace::Bold), c.bold);
    }
    EXPECT_EQ(speech_text_units("ai?", SpeechFace::Regular), 1255u + 569 + 1087);
}

TEST(SpeechText, AShortLineMakesOneRowInTheSmallestBox) {
    const WrappedLine w = wrap_speech_text("", "ii", 360, 4);
    EXPECT_EQ(w, (WrappedLine{"", "ii", 1, 64, 48, 0}));
    const WrappedLine named = wrap_speech_text("\xE2\x98\x85", "", 360, 4);
    EXPECT_EQ(named, (WrappedLine{"\xE2\x98\x85", "", 1, 64, 70, 22}));
}

TEST(SpeechText, WordsWrapWithinTheBoxAndTheFourthRowEndsWithAnEllipsis) {
    // 27 letters 'a' fill a 340 px row (27 × 12.26 px); a word of 60 goes over three rows.
    const WrappedLine split = wrap_speech_text("", times("a", 60), 360, 4);
    EXPECT_EQ(split.rows, times("a", 27) + "\r" + times("a", 27) + "\r" + times("a", 6));
    EXPECT_EQ(split.row_count, 3u);
    EXPECT_EQ(split.box_width, 331 + 24);
    EXPECT_EQ(split.box_height, 95); // 3 × 23.4 + 24, rounded up

    // Too long for four rows: the fourth gives room to the ellipsis.
    const WrappedLine cut = wrap_speech_text("", times("a", 200), 360, 4);
    EXPECT_EQ(cut.rows, times(times("a", 27) + "\r", 3) + times("a", 26) + "\xE2\x80\xA6");
    EXPECT_EQ(cut.row_count, 4u);
    EXPECT_EQ(cut.box_height, 118);

    // Words: the row that would overflow is finished; the ellipsis row is cut back
    // to make room, and loses the space before the ellipsis.
    const std::string words = times("word ", 100);
    const WrappedLine w = wrap_speech_text("", words, 360, 4);
    EXPECT_EQ(w.row_count, 4u);
    const std::string last = w.rows.substr(w.rows.rfind('\r') + 1);
    EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6");
    EXPECT_NE(last[last.size() - 4], ' ');
    std::string joined = w.rows;
    for (char& c : joined)
        c = c == '\r' ? ' ' : c;
    EXPECT_EQ(words.rfind(joined.substr(0, joined.size() - 3), 0), 0u);
    for (usize at = 0, end; at <= w.rows.size(); at = end + 1) {
        end = w.rows.find('\r', at);
        end = end == std::string::npos ? w.rows.size() : end;
        EXPECT_LE(speech_text_units(w.rows.substr(at, end - at), SpeechFace::Regular) * 20, 340u * 2048);
    }

    // A subtitle box allows two rows.
    EXPECT_EQ(wrap_speech_text("", words, 900, 2).row_count, 2u);
}

TEST(SpeechText, ALongNameIsCutToTheBoxWithoutEllipsis) {
    // 18 bold 'W' fit in 340 px at 17 px (18.75 px each).
    const WrappedLine w = wrap_speech_text(times("W", 60), "Hi", 360, 4);
    EXPECT_EQ(w.name_tag, times("W", 18));
    EXPECT_EQ(w.name_height, 22);
    EXPECT_EQ(w.box_width, 338 + 24);
    EXPECT_EQ(w.box_height, 70);
}

} // namespace
