#include "byte_writer.h"

#include <cstring>

namespace moviegen {

void ByteWriter::f64(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void ByteWriter::var32(std::uint32_t v)
{
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0)
            b |= 0x80;
        out_.push_back(b);
    } while (v != 0);
}

void ByteWriter::patch_u32(std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BitWriter::ub(unsigned bits, std::uint32_t v)
{
    for (unsigned i = bits; i-- > 0;) {
        acc_ = (acc_ << 1) | ((v >> i) & 1);
        if (++used_ == 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            used_ = 0;
        }
    }
}

void BitWriter::align()
{
    if (used_ != 0) {
        out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }
}

unsigned signed_bits(std::int32_t v)
{
    unsigned n = 1;
    while (n < 32) {
        std::int32_t lo = -(std::int32_t(1) << (n - 1));
        std::int32_t hi = (std::int32_t(1) << (n - 1)) - 1;
        if (v >= lo && v <= hi)
            break;
        ++n;
    }
    return n;
}

unsigned unsigned_bits(std::uint32_t v)
{
    unsigned n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

} // namespace moviegen
