// The number forms of the test script's arguments. Each answers none for a word that is
// not a number of its form, so that a command falls back to its default.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// ASCII digits with an optional leading '+'; a value past the type's range is none.
std::optional<u64> parse_unsigned(std::string_view word, u64 max);
inline std::optional<u8> parse_u8(std::string_view word) {
    std::optional<u64> v = parse_unsigned(word, 0xFF);
    return v ? std::optional<u8>(static_cast<u8>(*v)) : std::nullopt;
}
inline std::optional<u32> parse_u32(std::string_view word) {
    std::optional<u64> v = parse_unsigned(word, 0xFFFFFFFF);
    return v ? std::optional<u32>(static_cast<u32>(*v)) : std::nullopt;
}
inline std::optional<u64> parse_u64(std::string_view word) { return parse_unsigned(word, ~u64{0}); }

// The same with an optional leading '+' or '-'.
std::optional<i64> parse_signed(std::string_view word, i64 min, i64 max);
inline std::optional<i32> parse_i32(std::string_view word) {
    std::optional<i64> v = parse_signed(word, -0x7FFFFFFF - 1, 0x7FFFFFFF);
    return v ? std::optional<i32>(static_cast<i32>(*v)) : std::nullopt;
}

// Any number of leading "0x" pairs dropped, then hex digits of either case with an
// optional leading '+'; a value past the type's range is none.
std::optional<u64> parse_hex(std::string_view word, u64 max);
inline std::optional<u16> parse_hex_u16(std::string_view word) {
    std::optional<u64> v = parse_hex(word, 0xFFFF);
    return v ? std::optional<u16>(static_cast<u16>(*v)) : std::nullopt;
}
inline std::optional<u32> parse_hex_u32(std::string_view word) {
    std::optional<u64> v = parse_hex(word, 0xFFFFFFFF);
    return v ? std::optional<u32>(static_cast<u32>(*v)) : std::nullopt;
}

// Decimal floating point (sign, digits, point, exponent). A value beyond the float range
// is none: every float the script takes ends up in the game.
std::optional<float> parse_f32(std::string_view word);

} // namespace ormel
