#pragma once
// Little-endian byte and bit writers shared by the container, font and bytecode encoders.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moviegen {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void s16(std::int32_t v) { u16(static_cast<std::uint32_t>(v) & 0xFFFF); }
    void u24(std::uint32_t v)
    {
        u16(v);
        u8(v >> 16);
    }
    void s24(std::int32_t v) { u24(static_cast<std::uint32_t>(v) & 0xFFFFFF); }
    void u32(std::uint32_t v)
    {
        u16(v);
        u16(v >> 16);
    }
    void f64(double d);
    // Variable-length 7-bits-per-byte integers of the bytecode format.
    void u30(std::uint32_t v) { var32(v); }
    void s32(std::int32_t v) { var32(static_cast<std::uint32_t>(v)); }
    void var32(std::uint32_t v);
    void bytes(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void raw(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void cstring(std::string_view s)
    {
        raw(s);
        u8(0);
    }

    std::size_t size() const { return out_.size(); }
    Bytes& data() { return out_; }
    const Bytes& data() const { return out_; }
    void patch_u32(std::size_t at, std::uint32_t v);

private:
    Bytes out_;
};

// MSB-first bit packing used by rectangles and shape records.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    ~BitWriter() { align(); }
    void ub(unsigned bits, std::uint32_t v);
    void sb(unsigned bits, std::int32_t v) { ub(bits, static_cast<std::uint32_t>(v)); }
    void align();

private:
    Bytes& out_;
    std::uint32_t acc_ = 0;
    unsigned used_ = 0;
};

// Bits needed to hold v as a two's complement field (at least 1).
unsigned signed_bits(std::int32_t v);
unsigned unsigned_bits(std::uint32_t v);

} // namespace moviegen
