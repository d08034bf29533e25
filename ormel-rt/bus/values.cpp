/*
 * Turns typed event values into a compact byte string and back. The encoder writes a tag byte per
 * value, which is the number of its kind, followed by little-endian contents; the decoder switches
 * on the same numbers, so both sides must change together. Decoding runs through a bounds-checked
 * cursor and yields either the full list or nothing. An empty list encodes to no bytes, and no
 * bytes decode to an empty list.
 */
#include "ormel-rt/bus/values.h"

#include <bit>

#include "ormel-rt/text/utf8.h"

namespace ormel {

namespace {

// Low byte first, whatever the machine's own order: 0x1234 in 2 bytes gives 34 12.
void put_le(std::string& out, u64 v, usize bytes) {
    for (usize i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A cursor over borrowed bytes, which must outlive it. A take that fails moves nothing and leaves
// the output as it was.
class Reader {
public:
    explicit Reader(std::span<const u8> b) : bytes_(b) {}
    bool done() const { return at_ == bytes_.size(); }
    bool take(usize n, u64* v) {
        // Compares with what is left instead of adding n to the position; at_ stays within the
        // size, so the subtraction can't wrap.
        if (bytes_.size() - at_ < n)
            return false;
        u64 x = 0;
        for (usize i = 0; i < n; ++i)
            x |= u64{bytes_[at_ + i]} << (8 * i);
        at_ += n;
        *v = x;
        return true;
    }
    bool take_text(usize n, std::string* out) {
        if (bytes_.size() - at_ < n)
            return false;
        out->assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return true;
    }

private:
    std::span<const u8> bytes_;
    usize at_ = 0;
};

} // namespace

std::string encode_event_payload(std::span<const EventValue> values) {
    std::string out;
    for (const EventValue& v : values) {
        out.push_back(static_cast<char>(v.kind()));
        switch (v.kind()) {
        case EventValue::Kind::Int: put_le(out, static_cast<u64>(v.as_int()), 8); break;
        case EventValue::Kind::Float: put_le(out, std::bit_cast<u64>(v.as_float()), 8); break;
        case EventValue::Kind::Bool: out.push_back(v.as_bool() ? 1 : 0); break;
        case EventValue::Kind::Text: {
            // The cut keeps the length within the two-byte field written next, whose largest value
            // is 65535.
            std::string_view t = cut_at_char_boundary(v.as_text(), kEventTextMax);
            put_le(out, t.size(), 2);
            out.append(t);
            break;
        }
        case EventValue::Kind::Packed: {
            // Written field by field, 12 bytes after the tag, so the struct's padding and byte
            // order play no part.
            const PackedValue& p = v.as_packed();
            put_le(out, p.a, 1);
            put_le(out, p.b, 1);
            put_le(out, p.c, 2);
            put_le(out, p.d, 4);
            put_le(out, p.e, 4);
            break;
        }
        }
    }
    return out;
}

std::optional<std::vector<EventValue>> decode_event_payload(std::span<const u8> bytes) {
    std::vector<EventValue> out;
    Reader r(bytes);
    while (!r.done()) {
        u64 tag = 0, v = 0;
        // This can't fail: the loop condition has just shown that at least one byte is left.
        r.take(1, &tag);
        switch (tag) {
        case 1:
            if (!r.take(8, &v))
                return std::nullopt;
            out.push_back(EventValue::of_int(static_cast<i64>(v)));
            break;
        case 2:
            if (!r.take(8, &v))
                return std::nullopt;
            out.push_back(EventValue::of_float(std::bit_cast<double>(v)));
            break;
        case 3:
            if (!r.take(1, &v))
                return std::nullopt;
            // Any nonzero byte reads as true, although the encoder writes 1.
            out.push_back(EventValue::of_bool(v != 0));
            break;
        case 4: {
            std::string text;
            // The order matters: v holds the text length once the first take succeeds, and the
            // second take uses it.
            if (!r.take(2, &v) || !r.take_text(v, &text) || !valid_utf8(text))
                return std::nullopt;
            out.push_back(EventValue::of_text(text));
            break;
        }
        case 5: {
            u64 a, b, c, d, e;
            if (!r.take(1, &a) || !r.take(1, &b) || !r.take(2, &c) || !r.take(4, &d) || !r.take(4, &e))
                return std::nullopt;
            out.push_back(EventValue::of_packed({static_cast<u8>(a), static_cast<u8>(b), static_cast<u16>(c),
                                                 static_cast<u32>(d), static_cast<u32>(e)}));
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<i64> event_arg_int(std::span<const EventValue> values, usize index) {
    if (index >= values.size())
        return std::nullopt;
    const EventValue& v = values[index];
    if (v.kind() == EventValue::Kind::Int)
        return v.as_int();
    if (v.kind() == EventValue::Kind::Float) {
        double f = v.as_float();
        // NaN fails both comparisons; whole numbers this small convert exactly.
        if (!(f > -9e15 && f < 9e15))
            return std::nullopt;
        i64 n = static_cast<i64>(f);
        // The cast drops the fraction, so converting back tells whole numbers apart: -3.0 gives
        // -3, while 2.5 becomes 2, differs and yields nothing.
        if (static_cast<double>(n) == f)
            return n;
    }
    return std::nullopt;
}

} // namespace ormel
