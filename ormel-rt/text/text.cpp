/*
 * Trims, compares and parses text without changing the input. Trimming goes character by character
 * through decode_at, forwards from the start and backwards from the end, and stops at the first
 * one that is not white space; undecodable bytes stop it too. Letter case is handled for ASCII
 * only, so the bytes of other characters stay as they are.
 */
#include "ormel-rt/text/text.h"

namespace ormel {

// The caller must keep i below s.size(). The length is set to 1 up front and raised only after all
// checks pass.
char32_t decode_at(std::string_view s, usize i, usize* len) {
    auto b = [&](usize k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    *len = 1;
    if (c < 0x80)
        return c;
    usize n;
    char32_t cp;
    // The smallest code point that needs n bytes; a lower result is an overlong form and is
    // refused, such as C0 80 for zero.
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return kNoChar;
    }
    if (i + n > s.size())
        return kNoChar;
    for (usize k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return kNoChar;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kNoChar;
    *len = n;
    return cp;
}

std::string_view trim_start(std::string_view s) {
    usize i = 0;
    while (i < s.size()) {
        usize n;
        if (!is_white_space(decode_at(s, i, &n)))
            break;
        i += n;
    }
    return s.substr(i);
}

namespace {

std::string_view trim_end(std::string_view s) {
    usize end = s.size();
    while (end > 0) {
        usize start = end - 1;
        // Steps back over at most three continuation bytes to a possible lead byte.
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        usize n;
        char32_t cp = decode_at(s, start, &n);
        // The character must end exactly at end. A space followed by a stray 0x80 decodes with
        // length 1, falls short, and is kept.
        if (start + n != end || !is_white_space(cp))
            break;
        end = start;
    }
    return s.substr(0, end);
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) { return trim_end(trim_start(text)); }

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (usize i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

std::string to_ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

std::optional<u64> parse_hex_u64(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    u64 value = 0;
    for (char c : digits) {
        u64 d;
        if (c >= '0' && c <= '9')
            d = static_cast<u64>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<u64>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<u64>(c - 'A' + 10);
        else
            return std::nullopt;
        // With any of the top four bits set, another digit would push them out. Leading zeros do
        // not count towards this.
        if (value >> 60)
            return std::nullopt;
        value = (value << 4) | d;
    }
    return value;
}

} // namespace ormel
