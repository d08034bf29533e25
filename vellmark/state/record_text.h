// Small pieces shared by the writers and readers of the persisted state's texts.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel::record_text {

inline void append_u64(std::string& out, u64 v) {
    char buf[20];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<usize>(r.ptr - buf));
}

inline void append_i64(std::string& out, i64 v) {
    char buf[21];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<usize>(r.ptr - buf));
}

// Lower-case digits, no prefix.
inline void append_hex(std::string& out, u64 v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    out.append(buf, static_cast<usize>(r.ptr - buf));
}

// Map coordinates are kept as whole metres (hangouts) or tenths (job targets); beyond this
// they are no place on the map and are not stored.
inline constexpr double kCoordinateMax = 1.0e7;

// `v` times `scale`, rounded half away from zero; none when not finite or out of range.
inline bool scaled_coordinate(double v, double scale, i64& out) {
    if (!(v >= -kCoordinateMax && v <= kCoordinateMax))
        return false;
    double s = v * scale;
    out = static_cast<i64>(s < 0 ? s - 0.5 : s + 0.5);
    return true;
}

// Tenths as "-12.3".
inline void append_tenths(std::string& out, i64 tenths) {
    if (tenths < 0) {
        out += '-';
        tenths = -tenths;
    }
    append_u64(out, static_cast<u64>(tenths / 10));
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
}

// Walks the pieces of a text split at one separator; an empty text has one empty piece.
class Pieces {
public:
    Pieces(std::string_view text, char sep) : rest_(text), sep_(sep) {}
    bool next(std::string_view& piece) {
        if (done_)
            return false;
        usize at = rest_.find(sep_);
        if (at == std::string_view::npos) {
            piece = rest_;
            done_ = true;
        } else {
            piece = rest_.substr(0, at);
            rest_.remove_prefix(at + 1);
        }
        return true;
    }
    // What is left after the pieces taken so far.
    std::string_view rest() const { return done_ ? std::string_view() : rest_; }

private:
    std::string_view rest_;
    char sep_;
    bool done_ = false;
};

// Splits into at most `max` fields, the last taking the rest of the text; answers the count.
inline usize split_fields(std::string_view text, char sep, std::string_view* fields, usize max) {
    usize n = 0;
    while (n + 1 < max) {
        usize at = text.find(sep);
        if (at == std::string_view::npos)
            break;
        fields[n++] = text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    fields[n++] = text;
    return n;
}

} // namespace ormel::record_text
