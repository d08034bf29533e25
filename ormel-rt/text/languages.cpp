/*
 * Finds the table row for a language setting, which may be a plain code or a system locale name.
 * language_for_setting cleans the text, looks for the whole code, and only then splits it into
 * subtags for mapped_primary to reduce to a code of the table. Each failure along the way ends at
 * the English row, so callers get a valid index for whatever text they pass.
 */
#include "ormel-rt/text/languages.h"

#include <string>

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/utf8.h"

namespace ormel {

// A row's position is its identity, so inserting or moving rows changes what a stored index means.
// The row count must match kLanguageCount: extra rows do not compile, and missing ones would leave
// rows with an empty code at the end.
constexpr std::array<LanguageRow, kLanguageCount> kLanguageTable = {{
    {"en", "English", "English", 1, 0, 1},
    {"es", "Spanish", "Español", 1, 0, 1},
    {"pt-BR", "Portuguese (Brazil)", "Português (Brasil)", 2, 0, 1},
    {"fr", "French", "Français", 2, 0, 1},
    {"de", "German", "Deutsch", 1, 0, 1},
    {"it", "Italian", "Italiano", 1, 0, 1},
    {"ru", "Russian", "Русский", 3, 0, 1},
    {"pl", "Polish", "Polski", 4, 0, 1},
    {"tr", "Turkish", "Türkçe", 1, 0, 1},
    {"uk", "Ukrainian", "Українська", 3, 0, 1},
    {"nl", "Dutch", "Nederlands", 1, 0, 1},
    {"cs", "Czech", "Čeština", 5, 0, 1},
    {"sv", "Swedish", "Svenska", 1, 0, 1},
    {"da", "Danish", "Dansk", 1, 0, 1},
    {"nb", "Norwegian", "Norsk bokmål", 1, 0, 1},
    {"fi", "Finnish", "Suomi", 1, 0, 1},
    {"ro", "Romanian", "Română", 6, 0, 1},
    {"hu", "Hungarian", "Magyar", 1, 0, 1},
    {"el", "Greek", "Ελληνικά", 1, 0, 1},
    {"id", "Indonesian", "Bahasa Indonesia", 0, 0, 1},
    {"vi", "Vietnamese", "Tiếng Việt", 0, 0, 1},
    {"ja", "Japanese", "日本語", 0, 0, 0},
    {"ko", "Korean", "한국어", 0, 0, 0},
    {"zh-CN", "Chinese (Simplified)", "简体中文", 0, 0, 0},
    {"zh-TW", "Chinese (Traditional)", "繁體中文", 0, 0, 0},
    {"th", "Thai", "ไทย", 0, 0, 0},
    {"hi", "Hindi", "हिन्दी", 2, 0, 0},
    {"ar", "Arabic", "العربية", 7, 1, 0},
    {"he", "Hebrew", "עברית", 8, 1, 0},
}};

// The fallback returns this index without looking at the table, so the row must stay in place.
static_assert(kLanguageTable[kEnglishLanguage].code == "en");

namespace {

// Locale codes are short; anything longer is cut before it is looked at.
constexpr usize kMaxCodeBytes = 32;

std::string_view mapped_primary(std::string_view primary, std::string_view sub1, std::string_view sub2) {
    auto is = [](std::string_view a, std::string_view b) { return eq_ignore_ascii_case(a, b); };
    auto any = [&](std::string_view tag) { return is(sub1, tag) || is(sub2, tag); };
    if (is(primary, "zh")) {
        // A script subtag outranks the region: "zh-HK" gives zh-TW, "zh-Hans-HK" gives zh-CN, and
        // so does a bare "zh".
        bool region_traditional = any("TW") || any("HK") || any("MO");
        return (any("Hant") || (region_traditional && !any("Hans"))) ? "zh-TW" : "zh-CN";
    }
    if (is(primary, "pt"))
        return "pt-BR";
    if (is(primary, "iw"))
        return "he";
    if (is(primary, "in"))
        return "id";
    if (is(primary, "no") || is(primary, "nn"))
        return "nb";
    return primary;
}

// The next `-`-separated subtag after `pos` (empty once the text is used up).
std::string_view next_subtag(std::string_view code, usize& pos) {
    if (pos > code.size())
        return {};
    usize dash = code.find('-', pos);
    usize end = dash == std::string_view::npos ? code.size() : dash;
    std::string_view tag = code.substr(pos, end - pos);
    // At the last subtag pos becomes size + 1, which the test at the top catches on the next call.
    // For "de" the first call leaves pos at 3 and later calls return an empty tag.
    pos = end + 1;
    return tag;
}

} // namespace

const LanguageRow& language_row(usize index) {
    return kLanguageTable[index < kLanguageCount ? index : kLanguageCount - 1];
}

std::optional<usize> find_language_code(std::string_view code) {
    for (usize i = 0; i < kLanguageCount; ++i)
        if (eq_ignore_ascii_case(kLanguageTable[i].code, code))
            return i;
    return std::nullopt;
}

usize language_for_setting(std::string_view text) {
    std::string_view t = trim_white_space(text);
    // Drops the encoding or modifier of a locale: "de_DE.UTF-8" becomes "de_DE". With neither sign
    // present the whole text stays.
    t = t.substr(0, t.find_first_of(".@"));
    if (t.empty())
        return kEnglishLanguage;
    // A copy, because the underscores are replaced in place; the subtags below are views into it.
    std::string code(t.substr(0, kMaxCodeBytes));
    if (!valid_utf8(code))
        return kEnglishLanguage;
    for (char& c : code)
        if (c == '_')
            c = '-';
    if (auto row = find_language_code(code))
        return *row;

    // "zh-Hant-HK" splits into zh, Hant and HK and ends at zh-TW; "de-AT" falls back to de.
    // Subtags after the third are ignored.
    usize pos = 0;
    std::string_view primary = next_subtag(code, pos);
    std::string_view sub1 = next_subtag(code, pos);
    std::string_view sub2 = next_subtag(code, pos);
    if (auto row = find_language_code(mapped_primary(primary, sub1, sub2)))
        return *row;
    return kEnglishLanguage;
}

} // namespace ormel
