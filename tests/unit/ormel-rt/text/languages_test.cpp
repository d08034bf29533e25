/*
 * Checks the table of languages and the search that turns a locale setting into one of its rows.
 * The first test pins the table's order and contents; the second feeds settings to
 * language_for_setting and reads the code of the row it returns. A language is handled as a row
 * index, so row order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/languages.h"
#include "ormel-rt/text/utf8.h"

using namespace ormel;

TEST(LanguageTable, RowsAndOrder) {
    std::string codes;
    std::string with_strings;
    for (const LanguageRow& row : kLanguageTable) {
        codes += std::string(row.code) + " ";
        if (row.has_strings)
            with_strings += std::string(row.code) + " ";
        EXPECT_TRUE(valid_utf8(row.native_name)) << row.code;
        EXPECT_EQ(row.right_to_left, row.code == "ar" || row.code == "he") << row.code;
    }
    // Moving a row fails here and also breaks the fixed indexes used below, such as 14 for nb and
    // 24 for zh-TW.
    EXPECT_EQ(codes, "en es pt-BR fr de it ru pl tr uk nl cs sv da nb fi ro hu el id vi ja ko zh-CN zh-TW th hi ar he ");
    // The rows with strings are the embedded language files, in the same order.
    EXPECT_EQ(with_strings, "en es pt-BR fr de it ru pl tr uk nl cs sv da nb fi ro hu el id vi ");
    // Every code finds its own row, so no two codes clash.
    for (usize i = 0; i < kLanguageCount; ++i)
        EXPECT_EQ(find_language_code(to_ascii_lowercase(kLanguageTable[i].code)), i);

    const LanguageRow& zh = kLanguageTable[24];
    EXPECT_EQ(zh.english_name, "Chinese (Traditional)");
    EXPECT_EQ(zh.native_name, "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(kLanguageTable[27].plural_class, 7);
    EXPECT_EQ(kLanguageTable[14].native_name, "Norsk bokm\xC3\xA5l");
    // An index past the end gives the last row: 99 yields row 28, he. An unknown setting, by
    // contrast, gives en.
    EXPECT_EQ(&language_row(99), &kLanguageTable[28]);
    EXPECT_EQ(&language_row(3), &kLanguageTable[3]);
}

// Case does not matter, '_' is read like '-', and outer spaces and anything from '.' or '@' on are
// dropped. For zh, an explicit Hans or Hant wins over the region, so zh-Hans-HK gives zh-CN
// although zh-HK gives zh-TW.
TEST(LanguageLookup, SettingToRow) {
    struct Case {
        std::string setting;
        std::string_view code;
    };
    const Case cases[] = {
        {"de", "de"},
        {"DE", "de"},
        {"pt-br", "pt-BR"},
        {"pt_BR", "pt-BR"},
        {"pt_PT", "pt-BR"},
        {"pt", "pt-BR"},
        {"zh_Hant_HK", "zh-TW"},
        {"zh-HK", "zh-TW"},
        {"zh-mo", "zh-TW"},
        {"zh-TW", "zh-TW"},
        {"ZH-hant", "zh-TW"},
        {"zh-Hant-CN", "zh-TW"},
        {"zh", "zh-CN"},
        {"zh-SG", "zh-CN"},
        {"zh-Hans-HK", "zh-CN"},
        {"zh-HK-Hans", "zh-CN"},
        {"zh-CN", "zh-CN"},
        {"zh-yue-x-HK", "zh-CN"}, // only the first two subtags count
        {"nn-NO", "nb"},
        {"no", "nb"},
        {"nb_NO.UTF-8", "nb"},
        {"iw_IL", "he"},
        {"in", "id"},
        {"de_DE.UTF-8", "de"},
        {"de_DE@euro", "de"},
        {"fr_CA.ISO8859-1@x", "fr"},
        {"  ja_JP.eucJP  ", "ja"},
        {"en-US", "en"},
        {"es-419", "es"},
        {"xx", "en"},
        {"sr-Latn-RS", "en"},
        {"", "en"},
        {"   ", "en"},
        {".UTF-8", "en"},
        {"@euro", "en"},
        {"C", "en"},
        {"-de", "en"},
        {"\xFF", "en"},
        // Only the first 32 bytes count.
        {"de-" + std::string(40, 'x'), "de"},
        {std::string(31, 'a') + "\xC3\xA9", "en"}, // cut inside a character: not UTF-8
    };
    for (const Case& c : cases) {
        usize row = language_for_setting(c.setting);
        // Stops the test on a bad row, since the next line indexes the table with it.
        ASSERT_LT(row, kLanguageCount);
        EXPECT_EQ(kLanguageTable[row].code, c.code) << c.setting;
    }
}
