/*
 * Escapes text for a JSON string and picks one integer out of JSON by plain text search, without
 * parsing its structure. The two functions are independent and keep no state.
 */
#include "ormel-rt/surface/json.h"

namespace ormel {

std::string json_escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // The remaining control bytes take the four-digit form, 0x1f ending in 001f. The test
            // needs the unsigned value: as a signed char, a UTF-8 byte from 0x80 up would be
            // negative and land here instead of passing through.
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::optional<i64> json_field(std::string_view json, std::string_view key) {
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '"';
    quoted += key;
    quoted += '"';
    const usize at = json.find(quoted);
    if (at == std::string_view::npos)
        return std::nullopt;
    usize i = json.find(':', at + quoted.size());
    if (i == std::string_view::npos)
        return std::nullopt;
    ++i;
    while (i < json.size() && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r'))
        ++i;
    usize end = i;
    while (end < json.size() && ((json[end] >= '0' && json[end] <= '9') || json[end] == '-'))
        ++end;
    std::string_view run = json.substr(i, end - i);
    // A value that starts with a quote or a letter leaves the run empty. The run ends at the first
    // other character, so 12.5 reads as 12.
    if (run.empty())
        return std::nullopt;
    const bool negative = run[0] == '-';
    if (negative)
        run.remove_prefix(1);
    if (run.empty())
        return std::nullopt;
    // The magnitude in u64, checked against the limit of the sign.
    const u64 limit = negative ? u64{1} << 63 : (u64{1} << 63) - 1;
    u64 value = 0;
    for (char c : run) {
        if (c == '-')
            return std::nullopt;
        const u64 digit = static_cast<u64>(c - '0');
        // Tested before multiplying, so value never overflows: after 922337203685477580, a
        // positive number accepts the digit 7 and refuses 8.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Negating in u64 lets the magnitude 2^63 become the smallest i64 without signed overflow.
    return negative ? static_cast<i64>(0 - value) : static_cast<i64>(value);
}

} // namespace ormel
