// The table of selectable user-interface languages and the lookup that turns the
// `ormel.language` setting (a code or a system locale) into one of its rows.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct LanguageRow {
    std::string_view code;
    std::string_view english_name;
    std::string_view native_name;
    u8 plural_class;
    u8 right_to_left; // 1 = yes
    u8 has_strings;   // 1 = an embedded language file exists; 0 = English is shown
};

inline constexpr usize kLanguageCount = 29;
inline constexpr usize kEnglishLanguage = 0;

// In index order; the index is what start-up stores as the UI language.
extern const std::array<LanguageRow, kLanguageCount> kLanguageTable;

// The row at `index`, clamped to the last row.
const LanguageRow& language_row(usize index);

// The row whose code equals `code` ignoring ASCII case.
std::optional<usize> find_language_code(std::string_view code);

// The row for a setting such as "de", "pt_PT", "zh-Hant-HK" or "de_DE.UTF-8":
// exact codes first, then the primary language with a few regional mappings;
// English when nothing fits.
usize language_for_setting(std::string_view text);

} // namespace ormel
