#include "ormel-rt/text/utf8.h"

namespace ormel {

namespace {
// Length of the valid sequence at `i`, or 0 when it is not valid UTF-8.
usize sequence_length(std::string_view s, usize i, char32_t* cp_out) {
    auto b = [&](usize k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        *cp_out = c;
        return 1;
    }
    usize n;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (usize k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *cp_out = cp;
    return n;
}
} // namespace

bool valid_utf8(std::string_view text) {
    char32_t cp;
    for (usize i = 0; i < text.size();) {
        usize n = sequence_length(text, i, &cp);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

std::string_view cut_at_char_boundary(std::string_view text, usize max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    usize end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (usize i = 0; i < bytes.size();) {
        // Runs of valid text are copied at once: files of many megabytes come through here.
        usize run = i;
        char32_t cp;
        for (usize n; run < bytes.size() && (n = sequence_length(bytes, run, &cp)) != 0;)
            run += n;
        out.append(bytes.substr(i, run - i));
        i = run;
        if (i == bytes.size())
            break;
        // One replacement per maximal prefix of a valid sequence (as the Unicode
        // standard recommends), or per stray byte.
        out.append("\xEF\xBF\xBD");
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        usize need = lead >= 0xC2 && lead <= 0xDF   ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : 0;
        ++i;
        for (usize k = 0; k < need && i < bytes.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            unsigned char lo = 0x80, hi = 0xBF;
            if (k == 0) {
                if (lead == 0xE0)
                    lo = 0xA0;
                if (lead == 0xED)
                    hi = 0x9F;
                if (lead == 0xF0)
                    lo = 0x90;
                if (lead == 0xF4)
                    hi = 0x8F;
            }
            if (c < lo || c > hi)
                break;
            ++i;
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (usize i = 0; i < text.size();) {
        char32_t cp;
        usize n = sequence_length(text, i, &cp);
        if (!n) {
            cp = 0xFFFD;
            n = 1;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

usize encode_utf8(char32_t cp, char (&out)[4]) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t cp) {
    char buf[4];
    out.append(buf, encode_utf8(cp, buf));
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (usize i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

} // namespace ormel
