#pragma once
// Little-endian byte and bit writers shared by the container, font and bytecode encoders.
//
// Every fixed-width field is checked against its range: a value that does not fit is never
// wrapped or truncated; the writer keeps the first such fault and the caller refuses the output.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moviegen {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    void u8(std::int64_t v) { put(v, 0, 0xFF, 1, "an unsigned 8-bit"); }
    void s8(std::int64_t v) { put(v, -0x80, 0x7F, 1, "a signed 8-bit"); }
    void u16(std::int64_t v) { put(v, 0, 0xFFFF, 2, "an unsigned 16-bit"); }
    void s16(std::int64_t v) { put(v, -0x8000, 0x7FFF, 2, "a signed 16-bit"); }
    void u24(std::int64_t v) { put(v, 0, 0xFFFFFF, 3, "an unsigned 24-bit"); }
    void s24(std::int64_t v) { put(v, -0x800000, 0x7FFFFF, 3, "a signed 24-bit"); }
    void u32(std::int64_t v) { put(v, 0, 0xFFFFFFFF, 4, "an unsigned 32-bit"); }
    void f64(double d);
    // Variable-length 7-bits-per-byte integers of the bytecode format.
    void u30(std::int64_t v);
    void var_u32(std::int64_t v);
    void s32(std::int64_t v);
    void bytes(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // Appends another writer's bytes and takes over its fault.
    void append(const ByteWriter& w);
    void raw(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // A NUL-terminated string; one holding a NUL is a fault (a reader would stop there).
    void cstring(std::string_view s);
    // A string behind an unsigned 8-bit length.
    void short_string(std::string_view s);

    std::size_t size() const { return out_.size(); }
    Bytes& data() { return out_; }
    const Bytes& data() const { return out_; }
    void patch_u32(std::size_t at, std::int64_t v);

    // The first field that did not fit, empty when every one did.
    const std::string& fault() const { return fault_; }
    void refuse(const std::string& why);

private:
    void put(std::int64_t v, std::int64_t lo, std::int64_t hi, int width, const char* field);
    void var32(std::uint32_t v);
    bool check(std::int64_t v, std::int64_t lo, std::int64_t hi, const char* field);

    Bytes out_;
    std::string fault_;
};

// MSB-first bit packing used by rectangles and shape records; faults go to the byte writer.
class BitWriter {
public:
    explicit BitWriter(ByteWriter& out) : out_(out) {}
    ~BitWriter() { align(); }
    void ub(unsigned bits, std::int64_t v);
    void sb(unsigned bits, std::int64_t v);
    void align();

private:
    void put(unsigned bits, std::uint32_t v);

    ByteWriter& out_;
    std::uint32_t acc_ = 0;
    unsigned used_ = 0;
};

// Bits needed to hold v as a two's complement field (at least 1).
unsigned signed_bits(std::int64_t v);
unsigned unsigned_bits(std::uint64_t v);

} // namespace moviegen
