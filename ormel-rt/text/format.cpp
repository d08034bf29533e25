/*
 * Expands templates with {} placeholders into a TextSink. vformat scans the template, passes
 * literal runs straight on and hands each placeholder it understands, with the next argument, to
 * format_one. That function first collects the argument in a Scratch, because the padding in front
 * depends on its length in characters. Integers go through format_integer and floats through
 * write_float. Nothing is kept between calls, and a malformed placeholder is not an error but
 * stays in the output as text.
 */
#include "ormel-rt/text/format.h"

#include <cstring>

#include "ormel-rt/text/utf8.h"

namespace ormel {

void TextSink::put_code_point(char32_t cp) {
    char buf[4];
    put(std::string_view(buf, encode_utf8(cp, buf)));
}

void FixedTextBuffer::put(std::string_view text) {
    if (capacity_ == 0)
        return;
    // written_ never passes capacity_ - 1, so this cannot wrap once a zero capacity is turned
    // away. With capacity 8 and 5 bytes written, 2 more fit and the rest of the text is dropped.
    usize room = capacity_ - 1 - written_;
    usize n = text.size() < room ? text.size() : room;
    if (n) {
        std::memcpy(buffer_ + written_, text.data(), n);
        written_ += n;
    }
}

namespace {

// The defaults are what a bare {} gets. Precision -1 means none was given, which differs from 0:
// floats then take their shortest text and strings are not cut.
struct Spec {
    char fill = ' ';
    char align = 0; // '<', '>', '^' or 0 (type default)
    bool plus = false;
    bool alt = false;
    bool zero = false;
    usize width = 0;
    int precision = -1;
    char type = 0;
};

// Collects one argument's text so padding can be applied around it.
class Scratch final : public TextSink {
public:
    void put(std::string_view text) override {
        // The first 96 bytes go to small_ and later ones to big_, so byte i beyond them is big_[i
        // - 96]. len_ counts both parts.
        for (char c : text) {
            if (len_ < sizeof(small_))
                small_[len_] = c;
            else
                big_.push_back(c);
            ++len_;
        }
    }
    void flush_into(std::string& s) const {
        s.append(small_, len_ < sizeof(small_) ? len_ : sizeof(small_));
        s.append(big_);
    }
    // Number of code points (padding counts characters, not bytes).
    usize chars() const {
        usize n = 0;
        for (usize i = 0; i < len_; ++i) {
            unsigned char c = static_cast<unsigned char>(i < sizeof(small_) ? small_[i] : big_[i - sizeof(small_)]);
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte
            // character counts once.
            if ((c & 0xC0) != 0x80)
                ++n;
        }
        return n;
    }
    void write_to(TextSink& sink) const {
        sink.put(std::string_view(small_, len_ < sizeof(small_) ? len_ : sizeof(small_)));
        if (!big_.empty())
            sink.put(big_);
    }

private:
    char small_[96];
    usize len_ = 0;
    std::string big_;
};

// Takes digits from the low end, then reverses them. The do-while makes zero print as 0, and
// min_digits adds leading zeros: 5 with min_digits 2 gives 05, which write_float needs for
// fractions. 70 bytes hold the 64 binary digits of the largest value.
void write_unsigned(TextSink& sink, u64 v, unsigned base, bool upper, usize min_digits = 1) {
    char buf[70];
    usize n = 0;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        buf[n++] = digits[v % base];
        v /= base;
    } while (v);
    while (n < min_digits && n < sizeof(buf))
        buf[n++] = '0';
    char out[70];
    for (usize i = 0; i < n; ++i)
        out[i] = buf[n - 1 - i];
    sink.put(std::string_view(out, n));
}

// Reads the optional parts in their fixed order and answers false when text is left after the one
// type character. "*^10" gives fill '*', align '^' and width 10; "08.3" gives the zero flag, width
// 8 and precision 3.
bool parse_spec(std::string_view s, Spec& spec) {
    usize i = 0;
    auto is_align = [](char c) { return c == '<' || c == '>' || c == '^'; };
    // Testing the second character first lets an align sign be the fill itself, as in ">>5".
    if (s.size() >= 2 && is_align(s[1])) {
        spec.fill = s[0];
        spec.align = s[1];
        i = 2;
    } else if (!s.empty() && is_align(s[0])) {
        spec.align = s[0];
        i = 1;
    }
    if (i < s.size() && s[i] == '+') {
        spec.plus = true;
        ++i;
    }
    if (i < s.size() && s[i] == '#') {
        spec.alt = true;
        ++i;
    }
    if (i < s.size() && s[i] == '0') {
        spec.zero = true;
        ++i;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        spec.width = spec.width * 10 + static_cast<usize>(s[i++] - '0');
    if (i < s.size() && s[i] == '.') {
        ++i;
        spec.precision = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            spec.precision = spec.precision * 10 + (s[i++] - '0');
    }
    if (i < s.size())
        spec.type = s[i++];
    return i == s.size();
}

// Writes sign, prefix, zeros and digits in that order. For -255 with "#08x" the head is "-0x" and
// the digits "ff", so three zeros go between them: "-0x000ff".
void format_integer(TextSink& sink, const Spec& spec, bool negative, u64 magnitude) {
    unsigned base = 10;
    bool upper = false;
    const char* prefix = "";
    switch (spec.type) {
    case 'x':
        base = 16;
        prefix = "0x";
        break;
    case 'X':
        base = 16;
        upper = true;
        prefix = "0x";
        break;
    case 'b':
        base = 2;
        prefix = "0b";
        break;
    case 'o':
        base = 8;
        prefix = "0o";
        break;
    default: break;
    }
    Scratch head;
    if (negative)
        head.put("-");
    else if (spec.plus)
        head.put("+");
    if (spec.alt)
        head.put(prefix);
    Scratch digits;
    write_unsigned(digits, magnitude, base, upper);
    // An explicit alignment overrides the zero flag; format_one then pads with the fill character.
    if (spec.zero && !spec.align) {
        usize used = head.chars() + digits.chars();
        head.write_to(sink);
        for (usize k = used; k < spec.width; ++k)
            sink.put("0");
        digits.write_to(sink);
        return;
    }
    head.write_to(sink);
    digits.write_to(sink);
}

// Rounding helpers for non-negative values without the C library; doubles at or
// above 2^53 are whole numbers already.
double floor_nonneg(double x) { return x >= 9007199254740992.0 ? x : static_cast<double>(static_cast<u64>(x)); }
double round_nonneg(double x) { return x >= 9007199254740992.0 ? x : floor_nonneg(x + 0.5); }

// Powers of ten up to 10^22 are exact in a double, and write_float asks for 10^17 at most, so the
// scale has no rounding error.
double pow10(int p) {
    double r = 1.0;
    for (int i = 0; i < p; ++i)
        r *= 10.0;
    return r;
}

// The decimal digits of an integer-valued double. Above 2^64 its bits are spread over a
// big number that is divided by 10 until nothing is left: dividing the double itself
// loses the low digits, and its remainders then leave the digit range.
void write_whole(TextSink& sink, double whole) {
    if (whole < 18446744073709551616.0) {
        write_unsigned(sink, static_cast<u64>(whole), 10, false);
        return;
    }
    // Splits the double so that whole equals mantissa * 2^shift: 1075 is the exponent bias 1023
    // plus the 52 stored fraction bits. For 2^64 the exponent field is 1087 and the shift 12.
    // Infinity has no such form, so the caller must handle it first.
    const u64 bits = __builtin_bit_cast(u64, whole);
    const u64 mantissa = (bits & ((u64{1} << 52) - 1)) | (u64{1} << 52);
    const u32 shift = static_cast<u32>((bits >> 52) & 0x7FF) - 1075; // at least 12 here
    constexpr usize kLimbs = 33;                                     // 53 + 971 bits at most
    u32 limbs[kLimbs] = {};
    // Only the shift below a whole limb is applied here; 53 + 31 bits fit in three limbs. The
    // largest shift, 971, starts at limb 30 and so ends in the last one.
    const unsigned __int128 placed = static_cast<unsigned __int128>(mantissa) << (shift % 32);
    usize top = shift / 32 + 3;
    for (usize i = 0; i < 3; ++i)
        limbs[shift / 32 + i] = static_cast<u32>(placed >> (32 * i));
    char buf[320];
    usize n = 0;
    // Each pass divides the whole number by 10, top limb first, and its final remainder is the
    // next digit, lowest first. rem stays below 10, so cur / 10 fits in a limb.
    while (top > 0) {
        u64 rem = 0;
        for (usize i = top; i-- > 0;) {
            const u64 cur = (rem << 32) | limbs[i];
            limbs[i] = static_cast<u32>(cur / 10);
            rem = cur % 10;
        }
        buf[n++] = static_cast<char>('0' + rem);
        while (top > 0 && limbs[top - 1] == 0)
            --top;
    }
    for (usize i = 0; i < n / 2; ++i) {
        char t = buf[i];
        buf[i] = buf[n - 1 - i];
        buf[n - 1 - i] = t;
    }
    sink.put(std::string_view(buf, n));
}

} // namespace

void write_float(TextSink& sink, double v, bool single, int precision) {
    // NaN is unequal to itself and must go first, since the comparisons below are false for it.
    if (v != v) {
        sink.put("NaN");
        return;
    }
    // -0.0 is not below zero, so its sign is read from the bit. From here on v is not negative, as
    // the rounding helpers require.
    if (v < 0 || (v == 0 && __builtin_signbit(v))) {
        sink.put("-");
        v = -v;
    }
    if (v > 1.7976931348623157e308) {
        sink.put("inf");
        return;
    }
    if (precision < 0) {
        // Shortest fixed-point text that reads back to the same value.
        int limit = single ? 9 : 17;
        precision = limit;
        // Adds decimals until the rounded value equals v in its own type. 0.25 fails with 0 and 1
        // decimals (0 and 0.3) and matches with 2. A float is compared as a float, so 0.1f stops
        // at one decimal. If nothing matches, the limit stands.
        for (int p = 0; p <= limit; ++p) {
            double scale = pow10(p);
            double r = round_nonneg(v * scale) / scale;
            bool same = single ? static_cast<float>(r) == static_cast<float>(v) : r == v;
            if (same) {
                precision = p;
                break;
            }
        }
    }
    if (precision > 17)
        precision = 17;
    double scale = pow10(precision);
    // 1.8e19 lies just under 2^64, so the scaled value fits in a u64. Rounding before the split
    // lets a carry reach the whole part: 9.999 with precision 2 becomes 1000, which splits into 10
    // and 0 and prints as 10.00.
    if (v * scale < 1.8e19) {
        u64 scaled = static_cast<u64>(round_nonneg(v * scale));
        u64 den = static_cast<u64>(scale);
        write_unsigned(sink, scaled / den, 10, false);
        if (precision > 0) {
            sink.put(".");
            write_unsigned(sink, scaled % den, 10, false, static_cast<usize>(precision));
        }
        return;
    }
    // Too large for the scaled digits: the whole part exactly, the fraction as zeros.
    write_whole(sink, floor_nonneg(v));
    if (precision > 0) {
        sink.put(".");
        for (int i = 0; i < precision; ++i)
            sink.put("0");
    }
}

void write_quoted(TextSink& sink, std::string_view text) {
    sink.put("\"");
    for (char ch : text) {
        // Where char is signed, bytes of multi-byte characters are negative and would pass for
        // control characters below.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': sink.put("\\\""); break;
        case '\\': sink.put("\\\\"); break;
        case '\n': sink.put("\\n"); break;
        case '\r': sink.put("\\r"); break;
        case '\t': sink.put("\\t"); break;
        case 0: sink.put("\\0"); break;
        default:
            if (c < 0x20 || c == 0x7F) {
                sink.put("\\u{");
                write_unsigned(sink, c, 16, false);
                sink.put("}");
            } else {
                sink.put_char(ch);
            }
        }
    }
    sink.put("\"");
}

namespace {

void format_one(TextSink& out, const Spec& spec, const FmtArg& arg) {
    Scratch body;
    bool numeric = false;
    switch (arg.kind) {
    case FmtArg::Kind::Signed:
        numeric = true;
        // Negating after the cast wraps by definition, so even the lowest i64 gives its magnitude,
        // 2^63, where -arg.s would overflow.
        format_integer(body, spec, arg.s < 0, arg.s < 0 ? 0 - static_cast<u64>(arg.s) : static_cast<u64>(arg.s));
        break;
    case FmtArg::Kind::Unsigned:
        numeric = true;
        format_integer(body, spec, false, arg.u);
        break;
    case FmtArg::Kind::Float:
    case FmtArg::Kind::Double: {
        numeric = true;
        if (spec.plus && arg.d >= 0)
            body.put("+");
        Scratch digits;
        write_float(digits, arg.d, arg.kind == FmtArg::Kind::Float, spec.precision);
        if (spec.zero && !spec.align) {
            usize used = body.chars() + digits.chars();
            for (usize k = used; k < spec.width; ++k)
                body.put("0");
        }
        digits.write_to(body);
        break;
    }
    case FmtArg::Kind::Bool: body.put(arg.b ? "true" : "false"); break;
    case FmtArg::Kind::Char: body.put_code_point(arg.c); break;
    case FmtArg::Kind::Str:
        if (spec.type == '?') {
            write_quoted(body, arg.str);
        } else if (spec.precision >= 0) {
            // Precision on text keeps at most that many characters.
            usize chars = 0, i = 0;
            // Stops at the lead byte of the first character too many, so none is split.
            for (; i < arg.str.size(); ++i) {
                if ((static_cast<unsigned char>(arg.str[i]) & 0xC0) != 0x80) {
                    if (chars == static_cast<usize>(spec.precision))
                        break;
                    ++chars;
                }
            }
            body.put(arg.str.substr(0, i));
        } else {
            body.put(arg.str);
        }
        break;
    case FmtArg::Kind::Pointer: {
        // A pointer prints as hexadecimal with 0x whatever type the placeholder names.
        Spec hex = spec;
        hex.type = 'x';
        hex.alt = true;
        format_integer(body, hex, false, reinterpret_cast<u64>(arg.p));
        numeric = true;
        break;
    }
    case FmtArg::Kind::Custom: arg.custom(body, arg.p, spec.type == '?'); break;
    }
    usize chars = body.chars();
    // The width is a minimum: longer text goes out whole, and pad below cannot wrap.
    if (chars >= spec.width || (numeric && spec.zero && !spec.align)) {
        body.write_to(out);
        return;
    }
    usize pad = spec.width - chars;
    char align = spec.align ? spec.align : (numeric ? '>' : '<');
    // When centring, an odd pad puts the extra character behind: 5 becomes 2 and 3.
    usize before = align == '>' ? pad : align == '^' ? pad / 2 : 0;
    usize after = pad - before;
    for (usize k = 0; k < before; ++k)
        out.put_char(spec.fill);
    body.write_to(out);
    for (usize k = 0; k < after; ++k)
        out.put_char(spec.fill);
}

} // namespace

void vformat(TextSink& sink, std::string_view fmt, std::span<const FmtArg> args) {
    if (args.empty()) {
        // A template without arguments is used unchanged.
        sink.put(fmt);
        return;
    }
    usize next = 0;
    usize i = 0;
    // Start of the literal text not yet written; it goes out in one piece when a doubled brace or
    // a placeholder ends it.
    usize lit = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        // Must come before the placeholder test. The run is written through the first brace and
        // resumes behind the second: "a{{b" puts out "a{" and continues at b.
        if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') {
            sink.put(fmt.substr(lit, i + 1 - lit));
            i += 2;
            lit = i;
            continue;
        }
        if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') {
            sink.put(fmt.substr(lit, i + 1 - lit));
            i += 2;
            lit = i;
            continue;
        }
        if (c != '{') {
            ++i;
            continue;
        }
        usize close = fmt.find('}', i);
        if (close == std::string_view::npos)
            break;
        std::string_view inner = fmt.substr(i + 1, close - i - 1);
        Spec spec;
        bool ok = true;
        if (!inner.empty()) {
            if (inner[0] != ':')
                ok = false;
            else
                ok = parse_spec(inner.substr(1), spec);
        }
        // lit stays put, so the rejected placeholder leaves with the next literal run, and no
        // argument is used up.
        if (!ok || next >= args.size()) {
            // Not a placeholder we know, or no argument left: keep it as text.
            i = close + 1;
            continue;
        }
        sink.put(fmt.substr(lit, i - lit));
        format_one(sink, spec, args[next++]);
        i = close + 1;
        lit = i;
    }
    sink.put(fmt.substr(lit));
}

} // namespace ormel
