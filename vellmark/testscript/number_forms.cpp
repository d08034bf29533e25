/*
 * Turns script words into numbers, answering none for a malformed or out-of-range word. The
 * decimal parsers strip one sign and leave digits and range to a shared loop, while hex and
 * floating-point words go to the runtime's parsers with limits on the result.
 */
#include "vellmark/testscript/number_forms.h"

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"
#include "ormel-rt/text/text.h" // parse_hex_u64

namespace ormel {

namespace {

// Digits only, at least one, no larger than `max`.
std::optional<u64> digits_value(std::string_view digits, u64 max) {
    if (digits.empty())
        return std::nullopt;
    u64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const u64 d = static_cast<u64>(c - '0');
        // Tested before multiplying, so value cannot pass max or wrap. With max 255, "256" arrives
        // here with value 25 and d 6, and 25 > (255 - 6) / 10 = 24 rejects it. max must be at
        // least 9, or max - d could wrap.
        if (value > (max - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

} // namespace

std::optional<u64> parse_unsigned(std::string_view word, u64 max) {
    if (!word.empty() && word[0] == '+')
        word.remove_prefix(1);
    return digits_value(word, max);
}

std::optional<i64> parse_signed(std::string_view word, i64 min, i64 max) {
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    // The magnitude of the minimum is one past the maximum's.
    const u64 limit = negative ? static_cast<u64>(-(min + 1)) + 1 : static_cast<u64>(max);
    std::optional<u64> magnitude = digits_value(word, limit);
    if (!magnitude)
        return std::nullopt;
    if (!negative)
        return static_cast<i64>(*magnitude);
    // The minimum is returned as it stands because its magnitude may not fit i64, as with 2^63.
    return *magnitude == limit ? min : -static_cast<i64>(*magnitude);
}

std::optional<u64> parse_hex(std::string_view word, u64 max) {
    while (word.starts_with("0x"))
        word.remove_prefix(2);
    std::optional<u64> value = parse_hex_u64(word);
    if (!value || *value > max)
        return std::nullopt;
    return value;
}

std::optional<float> parse_f32(std::string_view word) {
    constexpr float kLargest = 3.40282347e38f;
    return parse_config_float(word, -kLargest, kLargest);
}

} // namespace ormel
