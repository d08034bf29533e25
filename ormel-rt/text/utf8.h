// UTF-8 checks and cutting texts at character boundaries.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

bool valid_utf8(std::string_view text);
// The longest prefix of at most `max_bytes` bytes that ends on a character boundary.
std::string_view cut_at_char_boundary(std::string_view text, usize max_bytes);
// A copy with each invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// Decodes UTF-8 into UTF-16 (invalid sequences become U+FFFD).
std::u16string utf8_to_utf16(std::string_view text);
// Writes one code point as UTF-8 into `out` and answers the byte count; a
// surrogate or a value past U+10FFFF is written as U+FFFD.
usize encode_utf8(char32_t cp, char (&out)[4]);
void append_utf8(std::string& out, char32_t cp);
// Encodes UTF-16 as UTF-8 (unpaired surrogates become U+FFFD).
std::string utf16_to_utf8(std::u16string_view text);

} // namespace ormel
