/*
 * Checks how settings text becomes key and value entries, how those are looked up and written
 * back, and how a single value's text becomes a bool, number, float or pad chord. Reading gives
 * two lists, the entries and the line errors, and a bad line adds to the second without stopping
 * the rest. A repeated key stays in the entry list, so lookups and the writer must both let its
 * last entry count. The value parsers work on plain text and report bad input through an empty
 * optional or an error code. The tests share no state, and the random sweeps use fixed seeds, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"
#include "ormel-rt/text/text.h"

using namespace ormel;

namespace {

using Entries = std::vector<ConfigEntry>;
using Errors = std::vector<ConfigLineError>;

// Lists both halves of a parse for failure messages. The values are printed in quoted, escaped
// form, so a stray tab, line feed or trailing space in a value can be seen.
std::string describe(const ConfigParse& p) {
    std::string s;
    for (const auto& e : p.doc.entries)
        s += format("  {:?} = {:?}\n", e.key, e.value);
    for (const auto& e : p.errors)
        s += format("  {}\n", e.display());
    return s;
}

// A value as the writer quotes it, for building values quoted several times.
std::string quote_once(std::string_view value) {
    // Escapes only the quote and the backslash, which is enough for values without tabs or line
    // feeds. Fed its own output it nests: on becomes "on", then "\"on\"".
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

} // namespace

// The limit is on the value: sixteen F digits still fit, and one more digit gives nullopt instead
// of a wrapped number. A single leading plus is accepted but needs a digit after it, and a minus
// is refused.
TEST(HexText, SixtyFourBitsAtMost) {
    struct Case {
        const char* text;
        std::optional<ormel::u64> value;
    };
    const Case cases[] = {
        {"0", 0u},
        {"+1a", 0x1Au},
        {"FfFf", 0xFFFFu},
        {"FFFFFFFFFFFFFFFF", ~0ull},
        {"10000000000000000", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"1g", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ormel::parse_hex_u64(c.text), c.value) << c.text;
}

// Each case gives the complete expected result, so an extra entry, a missing error or a changed
// order fails as well. Error texts are compared word for word, so rewording one in the parser
// means changing it here too.
TEST(ConfigRead, LinesToEntriesOrErrors) {
    struct Case {
        const char* text;
        Entries entries;
        Errors errors;
    };
    // Keys are lowered to ASCII lower case while values keep theirs: Menu = 'Ctrl+M' under [Keys]
    // gives keys.menu with Ctrl+M. Under a header the section is put in front even of a key that
    // holds a point, so b.c under [mod.a] becomes mod.a.b.c. Line numbers in errors start at 1.
    const Case cases[] = {
        // Keys before any header: [ormel] unless the key holds a point.
        {"menu = \"F10\"", {{"ormel.menu", "F10"}}, {}},
        {"speech.enabled = true", {{"speech.enabled", "true"}}, {}},
        {"A.B = 1", {{"a.b", "1"}}, {}},
        {"[Keys]\nMenu = 'Ctrl+M'", {{"keys.menu", "Ctrl+M"}}, {}},
        {"[mod.a]\nb.c = 1", {{"mod.a.b.c", "1"}}, {}},
        {"[ keys ]  # bindings\nmenu=F1", {{"keys.menu", "F1"}}, {}},
        // A bad header leaves the previous section in place.
        {"[keys]\n[my keys]\nx = 1", {{"keys.x", "1"}}, {{2, "bad section name"}}},
        {"[mod]\n[x\ny = 1", {{"mod.y", "1"}}, {{2, "section header without `]`"}}},
        {"[[x]]\na = 1", {{"ormel.a", "1"}}, {{1, "arrays of tables (`[[...]]`) are not supported"}}},
        {"[x] y\n[x]]",
         {},
         {{1, "unexpected text after the section header"}, {2, "unexpected text after the section header"}}},
        {"[]\n[.a]\n[a.]\n[a..b]\n[a/b]",
         {},
         {{1, "bad section name"},
          {2, "bad section name"},
          {3, "bad section name"},
          {4, "bad section name"},
          {5, "bad section name"}}},
        // Keys.
        {"just text", {}, {{1, "expected `key = value`"}}},
        {"a b = 1\n.a = 1\na. = 1\n= 1\n\"a\" = 1",
         {},
         {{1, "bad key (use letters, digits, `_`, `-` and `.`)"},
          {2, "bad key (use letters, digits, `_`, `-` and `.`)"},
          {3, "bad key (use letters, digits, `_`, `-` and `.`)"},
          {4, "bad key (use letters, digits, `_`, `-` and `.`)"},
          {5, "bad key (use letters, digits, `_`, `-` and `.`)"}}},
        {"k-1_x = v", {{"ormel.k-1_x", "v"}}, {}},
        // Basic strings.
        {"a = \"x\" y", {}, {{1, "unexpected text after the closing quote"}}},
        {"a = \"x\" # note", {{"ormel.a", "x"}}, {}},
        {"a = \"k=v # not a comment\"", {{"ormel.a", "k=v # not a comment"}}, {}},
        {"a = \"t\\tn\\nq\\\"b\\\\\"", {{"ormel.a", "t\tn\nq\"b\\"}}, {}},
        {"a = \"x\\qy\"", {}, {{1, "unknown escape (use \\\" \\\\ \\n \\t)"}}},
        {"a = \"x\\", {}, {{1, "unknown escape (use \\\" \\\\ \\n \\t)"}}},
        {"a = \"abc", {}, {{1, "string without a closing `\"`"}}},
        {"a = \"", {}, {{1, "string without a closing `\"`"}}},
        {"a = \"x\\\"", {}, {{1, "string without a closing `\"`"}}},
        {"a = \"\"", {{"ormel.a", ""}}, {}},
        {"a = \"  padded  \"", {{"ormel.a", "  padded  "}}, {}},
        // Literal strings.
        {"a = 'C:\\games\\n'", {{"ormel.a", "C:\\games\\n"}}, {}},
        {"a = 'abc", {}, {{1, "string without a closing `'`"}}},
        {"a = 'x' y", {}, {{1, "unexpected text after the closing quote"}}},
        {"a = 'x'#c", {{"ormel.a", "x"}}, {}},
        // Bare values.
        {"a =", {}, {{1, "missing value"}}},
        {"a = # only a comment", {}, {{1, "missing value"}}},
        {"a = [1, 2]\nb = {c = 1}",
         {},
         {{1, "arrays and inline tables are not supported"}, {2, "arrays and inline tables are not supported"}}},
        {"a = hello  world   # c", {{"ormel.a", "hello  world"}}, {}},
        {"a = 1=2", {{"ormel.a", "1=2"}}, {}},
        // Values stored quoted more than once are unwrapped.
        {"a = \"\\\"on\\\"\"", {{"ormel.a", "on"}}, {}},
        {"a = \"'x'\"", {{"ormel.a", "x"}}, {}},
        {"a = \\\"on\\\"", {{"ormel.a", "on"}}, {}},
        {"a = '\"'", {{"ormel.a", "\""}}, {}},
        {"a = \"\\\"x\"", {{"ormel.a", "\"x"}}, {}},
        // Lines: CR LF, blank and comment lines count, a last line without LF, white
        // space beyond ASCII, byte order marks.
        {"# c\r\n\r\n[keys]\r\nmenu = \"F1\"\r\nbad\r\n", {{"keys.menu", "F1"}}, {{5, "expected `key = value`"}}},
        {"a = 1\n\n\n  # c\n\tb", {{"ormel.a", "1"}}, {{5, "expected `key = value`"}}},
        {"\xE3\x80\x80"
         "a = 1\xC2\xA0",
         {{"ormel.a", "1"}},
         {}},
        {"\xEF\xBB\xBF[keys]\nmenu = F1", {{"keys.menu", "F1"}}, {}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a = 1",
         {{"ormel.a", "1"}},
         {}},
        {"\xEF\xBB\xBF # comment\n\xEF\xBB\xBF  [keys]\nb = 2", {{"keys.b", "2"}}, {}},
        // A value keeps no CR (the writer could not write it back); one that stood between a
        // backslash and a quote leaves a value quoted once more, read as such (fuzz).
        {"a = \"x\r\"\n", {{"ormel.a", "x"}}, {}},
        {"a = 'x\ry'\nb = x\ry", {{"ormel.a", "xy"}, {"ormel.b", "xy"}}, {}},
        {"e = \\\r\"on", {{"ormel.e", "\"on"}}, {}},
        {"", {}, {}},
        // Nothing is merged: both entries stay.
        {"a = 1\nA = 2", {{"ormel.a", "1"}, {"ormel.a", "2"}}, {}},
    };
    // A case without expected errors also proves that its text is accepted without complaint,
    // since the empty error list is compared too.
    for (const Case& c : cases) {
        ConfigParse got = parse_config_text(c.text);
        EXPECT_EQ(got.doc.entries, c.entries) << c.text << "\n" << describe(got);
        EXPECT_EQ(got.errors, c.errors) << c.text << "\n" << describe(got);
    }
}

TEST(ConfigRead, UnwrappingStopsAfterSixteenRounds) {
    // levels[n] holds the word quoted n times, with levels[0] the bare word, so the index tells
    // how many rounds are still to be peeled off.
    std::string value = "on";
    std::vector<std::string> levels{value};
    // Each round doubles the quotes and backslashes and adds two more: 0, 2, 6, 14 and so on, or
    // 2^(n+1) - 2 after n rounds. Level 20 is therefore about two million characters long, so
    // raising the count makes the input grow very fast.
    for (int i = 0; i < 20; ++i)
        levels.push_back(value = quote_once(value));
    // The line's own string is one level, then 16 rounds: three levels are left.
    ConfigParse got = parse_config_text("a = " + levels[20]);
    ASSERT_TRUE(got.errors.empty()) << describe(got);
    // Of the 20 levels, 1 goes with the line's string and 16 with the unwrapping, and 20 - 17 = 3.
    EXPECT_EQ(got.doc.entries.at(0).value, levels[3]);
    // The round limit holds for one call. A fresh call starts counting again and peels the three
    // levels that were left.
    EXPECT_EQ(unwrap_config_value(levels[3]), "on");
}

TEST(ConfigRead, ErrorDisplay) {
    ConfigParse got = parse_config_text("[ok]\n\n[bad name]");
    ASSERT_EQ(got.errors.size(), 1u);
    EXPECT_EQ(got.errors[0].display(), "line 3: bad section name");
    EXPECT_EQ(format("settings.toml {}", got.errors[0]), "settings.toml line 3: bad section name");
}

// A name is one or more non-empty parts joined by single points, each made of ASCII letters,
// digits, underscore or hyphen. Upper case is valid here although reading lowers it, and a part
// may be just a hyphen or a digit.
TEST(ConfigRead, ValidNames) {
    for (const char* ok : {"a", "A-b_9", "mod.a.b", "1", "-", "_x"})
        EXPECT_TRUE(valid_config_name(ok)) << ok;
    for (const char* bad : {"", ".", ".a", "a.", "a..b", "a b", "a=b", "\xC3\xA9", "a\"", "a#"})
        EXPECT_FALSE(valid_config_name(bad)) << bad;
}

TEST(ConfigDoc, LookupsTakeTheLastEntry) {
    // The entries come out in this order: 0 mod.a=1, 1 mod.b.c=2, 2 model.x=3, 3 mod.a=4, 4
    // mod.d=5, 5 mod.b.e=6. The indices expected from config_blocks below refer to this list, so
    // changing the text shifts them.
    ConfigDoc doc = parse_config_text("[mod]\na = 1\nb.c = 2\n[model]\nx = 3\n[mod]\na = 4\nd = 5\n[mod.b]\ne = 6").doc;
    EXPECT_EQ(config_get(doc.entries, "mod.a"), "4");
    EXPECT_EQ(config_get(doc.entries, "MOD.A"), "4");
    // mod.b exists only as a section. A lookup needs the whole key and doesn't match a prefix.
    EXPECT_EQ(config_get(doc.entries, "mod.b"), std::nullopt);
    EXPECT_EQ(config_get(doc.entries, "model.x"), "3");

    // Only keys of the section itself, not of "model"; first appearance, last value.
    EXPECT_EQ(config_section_keys(doc.entries, "mod"),
              (std::vector<ConfigPair>{{"a", "4"}, {"b.c", "2"}, {"d", "5"}, {"b.e", "6"}}));
    // Direct children have no further point after the section name, so b.c and b.e drop out here
    // but show up when mod.b itself is asked for.
    EXPECT_EQ(config_direct_children(doc.entries, "mod"), (std::vector<ConfigPair>{{"a", "4"}, {"d", "5"}}));
    EXPECT_EQ(config_direct_children(doc.entries, "mod.b"), (std::vector<ConfigPair>{{"c", "2"}, {"e", "6"}}));
    // A key's section is everything before its last point, so mod.b.c puts mod.b in the list as a
    // section of its own beside mod.
    EXPECT_EQ(config_sections(doc.entries), (std::vector<std::string>{"mod", "mod.b", "model"}));
    // The same in one pass: each key at its first place, with the entry of its last value.
    EXPECT_EQ(config_blocks(doc.entries),
              (std::vector<ConfigBlock>{{"mod", {3, 4}}, {"mod.b", {1, 5}}, {"model", {2}}}));
    // A key without a point lands in no block, so neither solo entry is listed. The key that
    // starts with a point has an empty section name, and that block comes ahead of keys although
    // its entry stands later.
    Entries loose{{"solo", "1"}, {"keys.m", "F1"}, {"solo", "2"}, {".x", "3"}};
    EXPECT_EQ(config_blocks(loose), (std::vector<ConfigBlock>{{"", {3}}, {"keys", {1}}}));

    // Pushing lowers the key but leaves the value's case alone. The entry goes to the end and
    // nothing is replaced; the new value wins only because lookups take the last one.
    config_push(doc, "Mod.A", "Pushed Value");
    EXPECT_EQ(doc.entries.back(), (ConfigEntry{"mod.a", "Pushed Value"}));
    EXPECT_EQ(config_get(doc.entries, "mod.a"), "Pushed Value");

    // The second document's values win.
    ConfigDoc other = parse_config_text("[mod]\nd = 7\n[speech]\non = yes").doc;
    // Taken before the append because the size has to grow by two: mod.d is already present, and
    // its second entry is added beside the first, not merged into it. other is moved from and must
    // not be read afterwards.
    usize before = doc.entries.size();
    config_append(doc, std::move(other));
    EXPECT_EQ(doc.entries.size(), before + 2);
    EXPECT_EQ(config_get(doc.entries, "mod.d"), "7");
    EXPECT_EQ(config_get(doc.entries, "speech.on"), "yes");
}

TEST(ConfigWrite, BlocksPerSection) {
    // The writer splits at the last point, so mod.b.c becomes c under [mod.b] and not b.c under
    // [mod]. Values are quoted even when they look like numbers.
    Entries entries{{"mod.a", "x\"y"}, {"mod.b.c", "1"}, {"keys.menu", "F10"}};
    EXPECT_EQ(write_config_text(entries), "[mod]\n"
                                          "a = \"x\\\"y\"\n"
                                          "\n"
                                          "[mod.b]\n"
                                          "c = \"1\"\n"
                                          "\n"
                                          "[keys]\n"
                                          "menu = \"F10\"\n");
    // Later entries of a key replace the value in place; escapes; CR dropped.
    Entries again{{"keys.menu", "F1"}, {"keys.pad", "LB+RB"}, {"keys.menu", "a\tb\r\nc\\"}};
    // menu has its last value but keeps its first place ahead of pad. The CR LF inside the value
    // comes out as a single \n escape, which matches the reader, where a value keeps no CR either.
    EXPECT_EQ(write_config_text(again), "[keys]\nmenu = \"a\\tb\\nc\\\\\"\npad = \"LB+RB\"\n");
    // No entries means no text at all, not even a line feed.
    EXPECT_EQ(write_config_text({}), "");
}

TEST(ConfigWrite, KeysWithoutSectionGoFirst) {
    // The key without a section stands second on purpose. Written in list order it would follow
    // the [keys] header and be read back as keys.loose.
    Entries entries{{"keys.menu", "F1"}, {"loose", "1"}};
    std::string text = write_config_text(entries);
    EXPECT_EQ(text, "loose = \"1\"\n\n[keys]\nmenu = \"F1\"\n");
    ConfigParse back = parse_config_text(text);
    EXPECT_TRUE(back.errors.empty()) << describe(back);
    // Only keys.menu is looked up after reading back. A key without a point doesn't keep its name
    // on the way: before any header, loose is read as ormel.loose.
    EXPECT_EQ(config_get(back.doc.entries, "keys.menu"), "F1");
}

TEST(ConfigWrite, WriteThenReadGivesTheSameValues) {
    Entries entries{
        {"mod.plain", "F10"},
        {"mod.blank", ""},
        {"mod.spaces", "  a  b  "},
        {"mod.specials", "q\" b\\ t\t n\n # = [x] {y} 'z'"},
        {"mod.unicode", "Espa\xC3\xB1ol \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"mod.trailing_backslash", "C:\\dir\\"},
        {"mod.deep.er.key", "nested"},
        {"keys.menu", "Ctrl+M"},
        {"speech.enabled", "true"},
    };
    // A seeded sweep over awkward characters (values that begin with a quote or a
    // backslash are unwrapped on reading, so they don't start one).
    std::mt19937_64 rng(20240611);
    // Pieces are whole UTF-8 sequences, so a random value is never broken inside a character. CR
    // is left out because reading drops it and the values could not match.
    const std::string_view alphabet[] = {"a",
                                         "Z",
                                         "0",
                                         " ",
                                         "\t",
                                         "\n",
                                         "\"",
                                         "\\",
                                         "'",
                                         "#",
                                         "=",
                                         "[",
                                         "]",
                                         "{",
                                         "+",
                                         ".",
                                         "\xC3\xA9",
                                         "\xE2\x80\x83",
                                         "\xF0\x9F\x8E\xAE"};
    // Every key is unique because it ends in i, so no value hides another and the entry counts can
    // be compared. The seven sections take turns, which makes the writer gather keys that lie far
    // apart in the list.
    for (int i = 0; i < 200; ++i) {
        std::string v = "v";
        // The length counts pieces, 0 to 23 of them, so the shortest value is just the leading v.
        usize len = rng() % 24;
        for (usize k = 0; k < len; ++k)
            v += alphabet[rng() % std::size(alphabet)];
        entries.push_back({format("fuzz.s{}.k{}", i % 7, i), v});
    }

    std::string text = write_config_text(entries);
    ConfigParse back = parse_config_text(text);
    // Stops here on a read error, since a line that was refused would make the checks below fail
    // without showing the cause.
    ASSERT_TRUE(back.errors.empty()) << describe(back);
    ASSERT_EQ(back.doc.entries.size(), entries.size());
    // Compared by key and not by position, because the writer groups entries by section and the
    // read order differs from the original. The blank value must come back as present and empty,
    // not as nullopt.
    for (const ConfigEntry& e : entries)
        EXPECT_EQ(config_get(back.doc.entries, e.key), e.value) << e.key;
    // Writing what was read gives the same text again.
    EXPECT_EQ(write_config_text(back.doc.entries), text);
}

// The whole word has to match after white space is trimmed, including the Unicode em space, and
// ASCII case is ignored. Short forms such as y and n are refused.
TEST(ConfigValue, Bools) {
    for (const char* t : {"1", "on", "yes", "true", " TRUE ", "On", "\xE2\x80\x83yes"})
        EXPECT_EQ(parse_config_bool(t), true) << t;
    for (const char* t : {"0", "no", "off", "false", "FALSE", "\tOff\n"})
        EXPECT_EQ(parse_config_bool(t), false) << t;
    // Unknown text gives nullopt and not false, so a caller can tell a switched-off setting from a
    // mistyped one.
    for (const char* t : {"", "2", "y", "n", "truee", "o n", "enabled"})
        EXPECT_EQ(parse_config_bool(t), std::nullopt) << t;
}

TEST(ConfigValue, Integers) {
    struct Case {
        const char* text;
        std::optional<u64> want;
    };
    // Underscores are ignored wherever they stand, but at least one digit must remain, so _1_ is 1
    // while 0x_ is refused. The hex prefix has to come first: 0x+10 reads as 16, +0x10 fails.
    // Overflow is judged by value, not length, so a long run of leading zeros is harmless, while
    // 18446744073709551616, which is 2^64, gives nullopt.
    const Case cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"1_000", 1000},
        {"+7", 7},
        {" 42 ", 42},
        {"0", 0},
        {"007", 7},
        {"0x_ff_ff", 0xFFFF},
        {"0x+10", 16},
        {"_1_", 1},
        {"18446744073709551615", 18446744073709551615ull},
        {"0xFFFFFFFFFFFFFFFF", 18446744073709551615ull},
        {"0x0000000000000000001", 1},
        {"18446744073709551616", std::nullopt},
        {"0x10000000000000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"0x", std::nullopt},
        {"0x_", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"_", std::nullopt},
        {"++1", std::nullopt},
        {"+0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"0xg", std::nullopt},
        {"1.0", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt}, // a full-width digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_int(c.text), c.want) << c.text;
}

namespace {
// The largest finite float. As the limits on both sides it lets every finite value through, so a
// refusal in such a case comes from the syntax or from overflow.
constexpr float kMax = 3.40282347e38f;

// Gives the bits because float comparison treats 0.0 and -0.0 as equal and would hide a lost sign.
std::optional<u32> float_bits(std::string_view text, float lo = -kMax, float hi = kMax) {
    auto v = parse_config_float(text, lo, hi);
    if (!v)
        return std::nullopt;
    return std::bit_cast<u32>(*v);
}
} // namespace

TEST(ConfigValue, FloatsSyntaxAndRange) {
    struct Case {
        const char* text;
        float lo, hi;
        std::optional<float> want;
    };
    // The range is checked on the rounded float, not on the decimal text. 0.1f lies slightly above
    // 0.1, yet the text 0.1 passes with both limits at 0.1f. 1.0000001 rounds to the next float
    // above 1 and is refused. Too large a number gives nullopt while too small a one becomes 0,
    // even with exponents too long for an integer. With the limits reversed nothing passes.
    const Case cases[] = {
        {"0.5", 0, 1, 0.5f},
        {"  1.25\t", 0, 2, 1.25f},
        {"+2", 0, 2, 2.0f},
        {"-0.75", -1, 0, -0.75f},
        {".5", 0, 1, 0.5f},
        {"5.", 0, 10, 5.0f},
        {"1e3", 0, 1e4f, 1000.0f},
        {"2.5E-1", 0, 1, 0.25f},
        {"1e+2", 0, 1000, 100.0f},
        {"000.1000", 0, 1, 0.1f},
        // Both ends of the range are allowed; just outside is not.
        {"0", 0, 1, 0.0f},
        {"1", 0, 1, 1.0f},
        {"1.0000001", 0, 1, std::nullopt},
        {"-0.0000001", 0, 1, std::nullopt},
        {"0.1", 0.1f, 0.1f, 0.1f},
        // Not numbers, or not finite.
        {"", -kMax, kMax, std::nullopt},
        {".", -kMax, kMax, std::nullopt},
        {"+", -kMax, kMax, std::nullopt},
        {"e5", -kMax, kMax, std::nullopt},
        {"1e", -kMax, kMax, std::nullopt},
        {"1e+", -kMax, kMax, std::nullopt},
        {"1.2.3", -kMax, kMax, std::nullopt},
        {"1,5", -kMax, kMax, std::nullopt},
        {"0x10", -kMax, kMax, std::nullopt},
        {"1_000.0", -kMax, kMax, std::nullopt},
        {"1 000", -kMax, kMax, std::nullopt},
        {"--1", -kMax, kMax, std::nullopt},
        {"inf", -kMax, kMax, std::nullopt},
        {"-infinity", -kMax, kMax, std::nullopt},
        {"NaN", -kMax, kMax, std::nullopt},
        {"1e39", -kMax, kMax, std::nullopt},
        {"3.4028236e38", -kMax, kMax, std::nullopt},
        {"-1e999999999999999999999", -kMax, kMax, std::nullopt},
        {"3.4028235e38", -kMax, kMax, kMax},
        {"1e-999999999999999999999", -kMax, kMax, 0.0f},
        {"0.5", 1, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_float(c.text, c.lo, c.hi), c.want) << c.text;
    // Negative zero keeps its sign.
    EXPECT_EQ(float_bits("-0.0"), 0x80000000u);
}

// The C library's strtof supplies the expected bits. 16777217 lies exactly between the floats
// 16777216 and 16777218 and goes to the even one, 16777216, but any non-zero digit further behind
// tips it up to 16777218. A parser that cuts off long inputs gets that wrong.
TEST(ConfigValue, FloatsRoundLikeThePlatformReader) {
    // Ties and near-ties, the ends of the range, subnormals, and long inputs.
    std::vector<std::string> texts = {
        "0.1",
        "16777216",
        "16777217",
        "16777218",
        "16777219",
        "16777217.000000000000000000000000001",
        "0.5000000298023223876953125",
        "0.50000002980232238769531250000000000000000001",
        "0.5000000298023223876953124999999999999999999",
        "340282356779733661637539395458142568448",
        "340282356779733661637539395458142568447.999",
        "1.17549435e-38",
        "1.1754942e-38",
        "1e-45",
        "7e-46",
        "7.006492321624085354618647916449580656401e-46",
        "7.006492321624085354618647916449580656402e-46",
        "1.4012984643248170709237295832899161312802619418765e-45",
        "2.1019476964872256063855943749348741969203929128148e-45",
        "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
        "123456789012345678901234567890123456789012345678901234567890e-160",
        "0.000000000000000000000000000000000000000000000000000000001e50",
        "3.14159265358979323846264338327950288",
        "9.999999e37",
        "-2.7182818",
        "1e38",
        "8388608.5",
        "8388609.5",
        "4294967295",
        "1e-40",
        "6.5e-44",
    };
    // A tie decided by a digit far behind the point.
    texts.push_back("16777217." + std::string(300, '0') + "1");
    // The digits spell 2^-150, half the smallest subnormal float. Exactly that would round to
    // zero; the final 1 after 200 zeros makes it round up to the smallest subnormal instead.
    texts.push_back(
        "0.00000000000000000000000000000000000000000000070064923216240853546186479164495806564013097093825788"
        "5878534141944895541342930300743319094181060791015625" +
        std::string(200, '0') + "1");
    // A seeded sweep of decimal texts of every length and exponent in range.
    std::mt19937_64 rng(0x5EED);
    // Exponents run from -55 to 34 with up to 11 digits before the point, so the sweep reaches
    // zero and subnormals at one end and overflow at the other.
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        if (rng() % 4 == 0)
            t += "-";
        usize int_digits = rng() % 12, frac_digits = rng() % 24;
        // Keeps at least one digit in the text, because a sign or an exponent alone is not a
        // number. With fraction digits present the part before the point may stay empty, as in .5.
        if (int_digits + frac_digits == 0)
            int_digits = 1;
        for (usize k = 0; k < int_digits; ++k)
            t += static_cast<char>('0' + rng() % 10);
        if (frac_digits) {
            t += ".";
            for (usize k = 0; k < frac_digits; ++k)
                t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 2)
            t += format("e{}", static_cast<int>(rng() % 90) - 55);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        char* end = nullptr;
        float want = std::strtof(t.c_str(), &end);
        // strtof stops quietly at the first character it can't use. Without this check a badly
        // built text would be compared by its leading part only.
        ASSERT_EQ(*end, '\0') << t;
        // Overflow is the one planned difference: strtof returns infinity, while the config parser
        // refuses the value.
        if (std::isinf(want))
            EXPECT_EQ(float_bits(t), std::nullopt) << t;
        else
            EXPECT_EQ(float_bits(t), std::bit_cast<u32>(want)) << t;
    }
}

TEST(ConfigValue, PadChords) {
    struct Case {
        const char* text;
        u16 mask;
        std::optional<PadChordError> error;
    };
    // Names for the same button share a bit: View+Menu is 0x0030, and adding a gives 0x1030, so A
    // is 0x1000, as is Cross. That is why A+Cross and Select+Create count as named twice. Case,
    // spaces, hyphens and underscores inside a name don't matter. Parts are judged from left to
    // right, an empty part is an unknown button, and the minimum of two is checked only once all
    // parts are good.
    const Case cases[] = {
        {"LB + RB", 0x0300, {}},
        {"lb+rb", 0x0300, {}},
        {"View+Menu", 0x0030, {}},
        {"back + start + a", 0x1030, {}},
        {"L3+R3", 0x00C0, {}},
        {"left stick + Right_Stick", 0x00C0, {}},
        {"left-thumb+RIGHT THUMB", 0x00C0, {}},
        {"D-Pad Up + dpad_down + DLeft + right", 0x000F, {}},
        {"Cross+Circle+Square+Triangle", 0xF000, {}},
        {"A+B+X+Y", 0xF000, {}},
        {"Share+Options", 0x0030, {}},
        {"Select+Create", 0, PadChordError::NamedTwice},
        {"L1+R1", 0x0300, {}},
        {"LS+RS", 0x00C0, {}},
        {"LB+LT", 0, PadChordError::Trigger},
        {"L2+R2", 0, PadChordError::Trigger},
        {"left trigger + A", 0, PadChordError::Trigger},
        {"A+A", 0, PadChordError::NamedTwice},
        {"A+Cross", 0, PadChordError::NamedTwice},
        {"A", 0, PadChordError::TooFewButtons},
        {"  Menu  ", 0, PadChordError::TooFewButtons},
        {"A+Foo", 0, PadChordError::UnknownButton},
        {"Foo+LT", 0, PadChordError::UnknownButton}, // the first failing part decides
        {"A+A+LT", 0, PadChordError::NamedTwice},
        {"", 0, PadChordError::UnknownButton},
        {"A+", 0, PadChordError::UnknownButton},
        {"+A", 0, PadChordError::UnknownButton},
        {"A++B", 0, PadChordError::UnknownButton},
        {"Guide+A", 0, PadChordError::UnknownButton},
    };
    for (const Case& c : cases) {
        PadChordParse got = parse_pad_chord(c.text);
        EXPECT_EQ(got.error, c.error) << c.text;
        // The mask is compared only for valid chords. The 0 in the error rows just fills the
        // column and promises nothing about the mask after a failure.
        if (!c.error) {
            EXPECT_EQ(got.mask, c.mask) << c.text;
        }
    }
    EXPECT_EQ(pad_chord_error_text(PadChordError::UnknownButton),
              "unknown button (use A B X Y LB RB L3 R3 View Menu DPadUp/Down/Left/Right)");
    EXPECT_EQ(pad_chord_error_text(PadChordError::Trigger), "triggers (LT / RT) can't be in a chord");
    EXPECT_EQ(pad_chord_error_text(PadChordError::NamedTwice), "a button is named twice");
    EXPECT_EQ(pad_chord_error_text(PadChordError::TooFewButtons), "a chord needs at least two buttons");
    // Pins the number behind the enumerator, so inserting or reordering enumerators ahead of it
    // fails here.
    EXPECT_EQ(static_cast<int>(PadChordError::Trigger), 1);
}

TEST(ConfigText, CaseAndWhiteSpace) {
    EXPECT_TRUE(eq_ignore_ascii_case("Keys.Menu", "keys.MENU"));
    EXPECT_FALSE(eq_ignore_ascii_case("keys", "key"));
    // The second bytes, 0x89 and 0xA9, differ by 0x20 just as ASCII letter cases do, and so do [
    // and { on the next line. Folding by flipping that bit without a check for letters would
    // wrongly make these pairs equal.
    EXPECT_FALSE(eq_ignore_ascii_case("\xC3\x89", "\xC3\xA9")); // only ASCII letters fold
    EXPECT_FALSE(eq_ignore_ascii_case("[", "{"));
    EXPECT_EQ(to_ascii_lowercase("MiXeD \xC3\x89 1_Z"), "mixed \xC3\x89 1_z");

    // Trimming works on whole UTF-8 characters at both ends and leaves the space between x and y
    // alone. The tail mixes two-byte and three-byte white space, so stepping back from the end has
    // to find where each character starts.
    EXPECT_EQ(trim_white_space(" \t\r\n\v\f x y \xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xA8\xE3\x80\x80"),
              "x y");
    // Not white space: zero-width space, byte order mark, a lone continuation byte.
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx\xEF\xBB\xBF"), "\xE2\x80\x8Bx\xEF\xBB\xBF");
    // A stray byte is not white space and stops the trimming, so the space next to it stays. The
    // same goes for a lone 0xA0, which is a no-break space only after 0xC2.
    EXPECT_EQ(trim_white_space("x \x80"), "x \x80");
    EXPECT_EQ(trim_white_space("\xA0 x"), "\xA0 x");
    // When everything is white space the two ends meet and the result is empty.
    EXPECT_EQ(trim_white_space("   "), "");
}
