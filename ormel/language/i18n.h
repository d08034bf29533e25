// The framework's own on-screen texts in the player's language.
//
// Texts are looked up by dotted key in the language files built into the library: first the
// file of the current UI language, then English, then the key itself. The mod's own texts do
// not go through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

class Error;

// One embedded language file: its code and its whole text (UTF-8, LF line ends).
struct LanguageFile {
    std::string_view code;
    std::string_view text;
};

// The embedded files, in language-table order (English first).
inline constexpr usize kLanguageFileCount = 21;
// The file at `index` (< kLanguageFileCount).
LanguageFile language_file(usize index);
// The text of the file whose code equals `code` ignoring ASCII case.
std::optional<std::string_view> language_file_text(std::string_view code);

// The process-wide UI language, an index into the language table: 0 (English) until start-up
// sets it. Reads clamp it to the last row.
usize ui_language();
void set_ui_language(usize index);
// The row whose texts are shown: the UI language when it has its own file, else English.
usize ui_strings_language();

// The value of `key` in a language file's text; none when no line matches or the first
// matching line's value gives no text.
std::optional<std::string> language_file_value(std::string_view text, std::string_view key);
// `language_file_value` in the embedded file of `code`; none when no file has that code.
std::optional<std::string> find_language_file(std::string_view code, std::string_view key);

// The text of `key` in the current UI language, else in English, else the key itself.
// Placeholders such as {what} come back unchanged.
std::string tr(std::string_view key);

// The error's text in the current UI language, with the carried text in place of {what}.
std::string localized_error(const Error& error);

} // namespace ormel
