// Text helpers shared by the readers: Unicode white space and trimming, ASCII letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr char32_t kNoChar = 0xFFFFFFFF;

// Decodes the character at `i`; `*len` gets its length. Invalid bytes give kNoChar
// with length 1 so that callers treat them as ordinary text.
char32_t decode_at(std::string_view s, usize i, usize* len);
// Drops Unicode white space at the start.
std::string_view trim_start(std::string_view s);

bool eq_ignore_ascii_case(std::string_view a, std::string_view b);
std::string to_ascii_lowercase(std::string_view text);
// Unicode White_Space.
bool is_white_space(char32_t cp);
// A hexadecimal number of either letter case with one optional leading '+'; none for an
// empty text, any other character or a value beyond 64 bits.
std::optional<u64> parse_hex_u64(std::string_view digits);

// Drops Unicode white space at both ends (bytes that are not valid UTF-8 count as text).
std::string_view trim_white_space(std::string_view text);

} // namespace ormel
