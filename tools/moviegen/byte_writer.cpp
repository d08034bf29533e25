/*
 * Encodes integers, strings and bit fields into a growing byte buffer and records the first value
 * that does not fit. Checks run before the bytes are added, and a refused number is replaced by 0,
 * so encoding carries on and the caller tests fault() once at the end. BitWriter gathers bits into
 * the same buffer, and must be aligned before bytes are written directly again.
 */
#include "byte_writer.h"

#include <cstring>

namespace moviegen {

// Keeps the first message only; later calls change nothing.
void ByteWriter::refuse(const std::string& why) {
    if (fault_.empty())
        fault_ = why;
}

bool ByteWriter::check(std::int64_t v, std::int64_t lo, std::int64_t hi, const char* field) {
    if (v >= lo && v <= hi)
        return true;
    refuse(std::to_string(v) + " does not fit " + field + " field (at byte " + std::to_string(out_.size()) + ")");
    return false;
}

// Low byte first. A negative value is widened to two's complement, so -2 in 16 bits gives FE FF.
void ByteWriter::put(std::int64_t v, std::int64_t lo, std::int64_t hi, int width, const char* field) {
    // An out-of-range value still takes its width, so later offsets stay where a reader expects them.
    const auto u = check(v, lo, hi, field) ? static_cast<std::uint64_t>(v) : 0;
    for (int i = 0; i < width; ++i)
        out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ByteWriter::f64(double d) {
    std::uint64_t bits;
    // Copies the bit pattern; the shifts below then give little-endian order on any host.
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteWriter::u30(std::int64_t v) {
    var32(check(v, 0, (std::int64_t(1) << 30) - 1, "a u30") ? static_cast<std::uint32_t>(v) : 0);
}

void ByteWriter::var_u32(std::int64_t v) {
    var32(check(v, 0, 0xFFFFFFFF, "a variable-length u32") ? static_cast<std::uint32_t>(v) : 0);
}

void ByteWriter::s32(std::int64_t v) {
    // Negative values are written as their 32-bit two's complement, as the format defines.
    var32(check(v, INT32_MIN, INT32_MAX, "a variable-length s32") ? static_cast<std::uint32_t>(v) : 0);
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. The loop runs at least once, so 0 still takes one byte.
void ByteWriter::var32(std::uint32_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0)
            b |= 0x80;
        out_.push_back(b);
    } while (v != 0);
}

void ByteWriter::append(const ByteWriter& w) {
    if (!w.fault_.empty())
        refuse(w.fault_);
    bytes(w.out_);
}

void ByteWriter::cstring(std::string_view s) {
    if (s.find('\0') != std::string_view::npos)
        refuse("a NUL inside the string \"" + std::string(s.substr(0, s.find('\0'))) + "\"");
    raw(s);
    out_.push_back(0);
}

void ByteWriter::short_string(std::string_view s) {
    if (s.size() > 0xFF)
        refuse("the string \"" + std::string(s.substr(0, 40)) + "...\" is longer than 255 bytes");
    // An overlong string is written as an empty one, so length and content still agree.
    u8(s.size() > 0xFF ? 0 : static_cast<std::int64_t>(s.size()));
    if (s.size() <= 0xFF)
        raw(s);
}

// Overwrites bytes already written and does not grow the buffer, so at + 4 must not exceed size().
void ByteWriter::patch_u32(std::size_t at, std::int64_t v) {
    const auto u = check(v, 0, 0xFFFFFFFF, "an unsigned 32-bit") ? static_cast<std::uint64_t>(v) : 0;
    for (int i = 0; i < 4; ++i)
        out_[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void BitWriter::ub(unsigned bits, std::int64_t v) {
    const std::int64_t hi = bits >= 32 ? 0xFFFFFFFF : (std::int64_t(1) << bits) - 1;
    if (v < 0 || v > hi) {
        out_.refuse(std::to_string(v) + " does not fit an unsigned " + std::to_string(bits) + "-bit field");
        v = 0;
    }
    put(bits, static_cast<std::uint32_t>(v));
}

// The range is two's complement: 5 bits hold -16 to 15.
void BitWriter::sb(unsigned bits, std::int64_t v) {
    // A field of no bits holds only 0.
    const std::int64_t hi = bits == 0 ? 0 : (std::int64_t(1) << (bits - 1)) - 1;
    const std::int64_t lo = bits == 0 ? 0 : -(std::int64_t(1) << (bits - 1));
    if (bits > 32 || v < lo || v > hi) {
        out_.refuse(std::to_string(v) + " does not fit a signed " + std::to_string(bits) + "-bit field");
        v = 0;
    }
    put(bits, static_cast<std::uint32_t>(v));
}

// Bits left in acc_ carry over to the next call, so fields may straddle bytes. Writing 1 and then
// 0 in 4 bits each gives 0x10.
void BitWriter::put(unsigned bits, std::uint32_t v) {
    for (unsigned i = bits; i-- > 0;) {
        acc_ = (acc_ << 1) | ((v >> i) & 1);
        if (++used_ == 8) {
            out_.data().push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            used_ = 0;
        }
    }
}

// Pads with zeros on the right: the bits 101 become 0xA0. On a byte boundary it does nothing, so
// the destructor adds nothing after an explicit call.
void BitWriter::align() {
    if (used_ != 0) {
        out_.data().push_back(static_cast<std::uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }
}

// Finds the smallest width whose range holds v: 0 and -1 need 1 bit, 1 needs 2, 127 and -128 need
// 8. Stopping at 64 keeps the shifts below 63.
unsigned signed_bits(std::int64_t v) {
    unsigned n = 1;
    while (n < 64) {
        std::int64_t lo = -(std::int64_t(1) << (n - 1));
        std::int64_t hi = (std::int64_t(1) << (n - 1)) - 1;
        if (v >= lo && v <= hi)
            break;
        ++n;
    }
    return n;
}

// Returns 0 for 0, and 3 for 5.
unsigned unsigned_bits(std::uint64_t v) {
    unsigned n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

} // namespace moviegen
