// The library's small `{}` formatter (no C runtime, no <format>).
//
// Placeholders: {} or {:spec} with spec = [[fill]align][+][#][0][width][.precision][type],
// align one of < > ^, type one of x X b o e ?. Arguments are taken in order; "{{" and "}}"
// are literal braces. A type that wants to be formatted provides
// `void fmt_display(TextSink&) const` and, for `{:?}`, `void fmt_debug(TextSink&) const`.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "ormel-rt/base.h"

namespace ormel {

class TextSink {
public:
    virtual void put(std::string_view text) = 0;
    void put_char(char c) { put(std::string_view(&c, 1)); }
    // Encodes a code point as UTF-8.
    void put_code_point(char32_t cp);

protected:
    ~TextSink() = default;
};

class StringSink final : public TextSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void put(std::string_view text) override { out_.append(text); }

private:
    std::string& out_;
};

// A sink over a caller's fixed buffer: never fails, never grows, keeps one byte for a NUL.
class FixedTextBuffer final : public TextSink {
public:
    FixedTextBuffer(char* buffer, usize capacity) : buffer_(buffer), capacity_(capacity) {}
    void put(std::string_view text) override;
    usize size() const { return written_; }
    std::string_view view() const { return {buffer_, written_}; }

private:
    char* buffer_;
    usize capacity_;
    usize written_ = 0;
};

struct FmtArg {
    enum class Kind : u8 { Signed, Unsigned, Float, Double, Bool, Char, Str, Pointer, Custom };
    Kind kind;
    union {
        i64 s;
        u64 u;
        double d;
        bool b;
        char32_t c;
        const void* p;
    };
    std::string_view str{};
    void (*custom)(TextSink&, const void*, bool debug) = nullptr;

    template <typename T>
    static FmtArg from(const T& value);
};

void vformat(TextSink& sink, std::string_view fmt, std::span<const FmtArg> args);

namespace detail {
template <typename T>
concept HasDisplay = requires(const T& t, TextSink& s) {
    t.fmt_display(s);
};
template <typename T>
concept HasDebug = requires(const T& t, TextSink& s) {
    t.fmt_debug(s);
};
} // namespace detail

template <typename T>
FmtArg FmtArg::from(const T& value) {
    FmtArg a{};
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = Kind::Bool;
        a.b = value;
    } else if constexpr (std::is_same_v<D, char>) {
        a.kind = Kind::Char;
        a.c = static_cast<unsigned char>(value);
    } else if constexpr (std::is_same_v<D, char32_t>) {
        a.kind = Kind::Char;
        a.c = value;
    } else if constexpr (std::is_enum_v<D>) {
        a.kind = Kind::Signed;
        a.s = static_cast<i64>(value);
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Kind::Signed;
        a.s = value;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Kind::Unsigned;
        a.u = value;
    } else if constexpr (std::is_same_v<D, float>) {
        a.kind = Kind::Float;
        a.d = value;
    } else if constexpr (std::is_same_v<D, double>) {
        a.kind = Kind::Double;
        a.d = value;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        a.kind = Kind::Str;
        a.str = std::string_view(value);
    } else if constexpr (std::is_pointer_v<D>) {
        a.kind = Kind::Pointer;
        a.p = value;
    } else {
        static_assert(detail::HasDisplay<D> || detail::HasDebug<D>, "type cannot be formatted");
        a.kind = Kind::Custom;
        a.p = &value;
        a.custom = [](TextSink& s, const void* p, bool debug) {
            const D& v = *static_cast<const D*>(p);
            if constexpr (detail::HasDisplay<D> && detail::HasDebug<D>) {
                if (debug)
                    v.fmt_debug(s);
                else
                    v.fmt_display(s);
            } else if constexpr (detail::HasDisplay<D>) {
                v.fmt_display(s);
            } else {
                v.fmt_debug(s);
            }
        };
    }
    return a;
}

template <typename... A>
void format_to(TextSink& sink, std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        vformat(sink, fmt, {});
    } else {
        const FmtArg list[] = {FmtArg::from(args)...};
        vformat(sink, fmt, list);
    }
}

template <typename... A>
std::string format(std::string_view fmt, const A&... args) {
    std::string out;
    StringSink sink(out);
    format_to(sink, fmt, args...);
    return out;
}

// Writes `text` as a double-quoted string with escapes (the debug form of a text).
void write_quoted(TextSink& sink, std::string_view text);

// Shortest decimal text that reads back to the same float (or double).
void write_float(TextSink& sink, double value, bool single, int precision);

} // namespace ormel
