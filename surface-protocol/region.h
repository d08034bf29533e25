// The phone-surface region: one file-backed mapping shared by the framework and the
// surface host. A 4096-byte header, three rings and three frames at fixed offsets.
// Header-only and freestanding: the library and the stand-in host both include it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ormel::surface {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline constexpr u32 kMagic = 0x4652534F; // "OSRF" in file order
inline constexpr u32 kVersion = 1;
inline constexpr u64 kRegionSize = 0xC89000;
inline constexpr u64 kHeaderSize = 4096;
inline constexpr u32 kFrameSide = 1024; // width, height and row stride of a frame, in pixels
inline constexpr u64 kFrameOffset = 0x89000;
inline constexpr u64 kFrameBytes = u64{kFrameSide} * kFrameSide * 4;
inline constexpr u32 kFrameCount = 3;

inline constexpr u64 kCommandRingOffset = 4096;
inline constexpr u32 kCommandRingRecords = 1024;
inline constexpr u64 kToPageRingOffset = 0x9000;
inline constexpr u64 kFromPageRingOffset = 0x49000;
inline constexpr u32 kMessageRingBytes = 0x40000;
inline constexpr u32 kMaxMessage = 65536;

// Published-frame word: bit 2 says a new frame is ready, bits 0-1 name it.
inline constexpr u32 kFrameReady = 4;
inline constexpr u32 kFrameIndexMask = 3;
inline constexpr u32 kInitialPublished = 1;
inline constexpr u32 kInitialHostIndex = 2;
inline constexpr u32 kInitialFrameworkIndex = 0;

inline constexpr u32 kWantedMin = 64;
inline constexpr u32 kWantedMax = 1024;

enum RingIndex : u32 { kCommandRing = 0, kToPageRing = 1, kFromPageRing = 2 };

struct SurfaceFrameDescriptor {
    u32 content_width;
    u32 content_height;
    u8 unused[16];
    u64 sequence;
};
static_assert(sizeof(SurfaceFrameDescriptor) == 32);
static_assert(offsetof(SurfaceFrameDescriptor, sequence) == 24);

// Counts only grow and wrap at 2^32; the writer moves `write_count`, the reader `read_count`.
struct SurfaceRing {
    u64 data_offset;
    u32 capacity; // records (ring 0) or bytes (rings 1 and 2)
    u32 write_count;
    u32 read_count;
    u32 zero;
};
static_assert(sizeof(SurfaceRing) == 24);
static_assert(offsetof(SurfaceRing, capacity) == 8);
static_assert(offsetof(SurfaceRing, write_count) == 12);
static_assert(offsetof(SurfaceRing, read_count) == 16);

// One record of ring 0.
struct SurfaceCommand {
    u32 kind;
    u32 zero0;
    u32 code;
    u32 zero1;
    u64 zero2;
    u64 time_ms;
};
static_assert(sizeof(SurfaceCommand) == 32);
static_assert(offsetof(SurfaceCommand, code) == 8);
static_assert(offsetof(SurfaceCommand, time_ms) == 24);

inline constexpr u32 kCommandNavigate = 11;
enum NavCode : u32 {
    kNavUp = 0,
    kNavDown = 1,
    kNavLeft = 2,
    kNavRight = 3,
    kNavSelect = 4,
    kNavNextTab = 7,
    kNavPrevTab = 8,
};

// The header at the start of the region; the data areas lie at the offsets above.
struct SurfaceRegion {
    u32 magic;
    u32 version;
    u64 total_size;
    u32 frame_width;
    u32 frame_height;
    u64 frame_offset;
    SurfaceFrameDescriptor frames[kFrameCount];
    u32 published;       // host writes bit 2 with the index; the framework exchanges it
    u32 host_index;      // the frame the host renders into
    u32 framework_index; // the frame the framework reads
    u8 zero0[12];
    u64 host_word;      // not 0 once the host is up
    u64 header_time_ms; // the framework's clock at its last header update
    u32 wanted_width;
    u32 wanted_height;
    u32 visible;
    u32 visible_copy;
    u64 host_sequence; // not 0 once the host has produced frames
    SurfaceRing rings[3];
};
static_assert(offsetof(SurfaceRegion, version) == 4);
static_assert(offsetof(SurfaceRegion, total_size) == 8);
static_assert(offsetof(SurfaceRegion, frame_width) == 16);
static_assert(offsetof(SurfaceRegion, frame_height) == 20);
static_assert(offsetof(SurfaceRegion, frame_offset) == 24);
static_assert(offsetof(SurfaceRegion, frames) == 32);
static_assert(offsetof(SurfaceRegion, published) == 128);
static_assert(offsetof(SurfaceRegion, host_index) == 132);
static_assert(offsetof(SurfaceRegion, framework_index) == 136);
static_assert(offsetof(SurfaceRegion, host_word) == 152);
static_assert(offsetof(SurfaceRegion, header_time_ms) == 160);
static_assert(offsetof(SurfaceRegion, wanted_width) == 168);
static_assert(offsetof(SurfaceRegion, wanted_height) == 172);
static_assert(offsetof(SurfaceRegion, visible) == 176);
static_assert(offsetof(SurfaceRegion, visible_copy) == 180);
static_assert(offsetof(SurfaceRegion, host_sequence) == 184);
static_assert(offsetof(SurfaceRegion, rings) == 192);
static_assert(sizeof(SurfaceRegion) == 264);
static_assert(kCommandRingOffset + u64{kCommandRingRecords} * sizeof(SurfaceCommand) == kToPageRingOffset);
static_assert(kToPageRingOffset + kMessageRingBytes == kFromPageRingOffset);
static_assert(kFromPageRingOffset + kMessageRingBytes == kFrameOffset);
static_assert(kFrameOffset + kFrameCount * kFrameBytes == kRegionSize);

// The fixed descriptor of each ring; a region whose rings say anything else is not used.
struct RingPlace {
    u64 offset;
    u32 capacity;
};
inline constexpr RingPlace kRingPlaces[3] = {
    {kCommandRingOffset, kCommandRingRecords},
    {kToPageRingOffset, kMessageRingBytes},
    {kFromPageRingOffset, kMessageRingBytes},
};

// Loads and stores of words the other process reads or writes. Acquire and release
// order the ring data against the counts (plain moves on x86-64).
template <typename T>
inline T shared_load(const T& word) {
    return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}
template <typename T>
inline void shared_store(T& word, T value) {
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}
template <typename T>
inline T shared_exchange(T& word, T value) {
    return __atomic_exchange_n(&word, value, __ATOMIC_ACQ_REL);
}

inline constexpr u32 clamp_wanted(u32 v) { return v < kWantedMin ? kWantedMin : v > kWantedMax ? kWantedMax : v; }

inline constexpr u64 round_up(u64 v, u64 to) { return (v + to - 1) / to * to; }

// The bytes one frame of w x h pixels takes, page-rounded. Wide enough for any u32s.
inline constexpr u64 frame_slot_bytes(u32 w, u32 h) { return round_up(u64{w} * h * 4, 4096); }

// The total size a header with these frame sizes must state.
inline constexpr u64 expected_total(u32 frame_w, u32 frame_h) {
    return kFrameOffset + kFrameCount * frame_slot_bytes(frame_w, frame_h);
}

enum class CheckError : u8 {
    None = 0xFF,
    MappingTooSmall = 0,
    WrongMagic = 1,
    WrongVersion = 2,
    WrongSizes = 3,
    WrongRings = 4, // ring descriptors other than the fixed ones
};

struct CheckResult {
    CheckError error = CheckError::None;
    u32 version_found = 0;
    bool ok() const { return error == CheckError::None; }
};

// Whether a mapping of `mapped` bytes holds a region this build can use. Besides the
// magic, version and sizes, the frames must be 1..1024 pixels a side and the ring
// descriptors must be the fixed ones: any process can write the file, and nothing
// read from it may lead outside the mapping.
inline CheckResult check_region(const void* base, u64 mapped) {
    if (base == nullptr || mapped < kHeaderSize)
        return {CheckError::MappingTooSmall};
    const auto& r = *static_cast<const SurfaceRegion*>(base);
    if (shared_load(r.magic) != kMagic)
        return {CheckError::WrongMagic};
    const u32 version = shared_load(r.version);
    if (version != kVersion)
        return {CheckError::WrongVersion, version};
    const u32 w = shared_load(r.frame_width);
    const u32 h = shared_load(r.frame_height);
    const u64 total = expected_total(w, h);
    if (w == 0 || h == 0 || w > kFrameSide || h > kFrameSide || mapped < total || shared_load(r.total_size) != total ||
        shared_load(r.frame_offset) != kFrameOffset)
        return {CheckError::WrongSizes};
    for (u32 i = 0; i < 3; ++i) {
        if (shared_load(r.rings[i].data_offset) != kRingPlaces[i].offset ||
            shared_load(r.rings[i].capacity) != kRingPlaces[i].capacity)
            return {CheckError::WrongRings};
    }
    return {};
}

// Lays out a fresh region: header zeroed, then sizes, frame words and rings, the magic
// last so that a reader never sees the magic over a half-written header.
inline bool init_region(void* base, u64 mapped) {
    if (base == nullptr || mapped < kRegionSize)
        return false;
    auto* bytes = static_cast<u8*>(base);
    shared_store(reinterpret_cast<SurfaceRegion*>(bytes)->magic, u32{0});
    for (u64 i = 0; i < kHeaderSize; ++i)
        bytes[i] = 0;
    auto& r = *reinterpret_cast<SurfaceRegion*>(bytes);
    r.version = kVersion;
    r.total_size = kRegionSize;
    r.frame_width = kFrameSide;
    r.frame_height = kFrameSide;
    r.frame_offset = kFrameOffset;
    r.published = kInitialPublished;
    r.host_index = kInitialHostIndex;
    r.framework_index = kInitialFrameworkIndex;
    for (u32 i = 0; i < 3; ++i) {
        r.rings[i].data_offset = kRingPlaces[i].offset;
        r.rings[i].capacity = kRingPlaces[i].capacity;
    }
    shared_store(r.magic, kMagic);
    return true;
}

// One frame as the reader may use it: never index 3, content sizes within 1..the
// frame's own size (itself at most 1024), and the pixels within the mapping.
struct FrameView {
    const u8* pixels = nullptr; // B, G, R, A
    u64 length = 0;             // stride x content height
    u32 width = 0;
    u32 height = 0;
    u32 stride = 0; // bytes per row
    u64 sequence = 0;
};

// Frame `index` of a region that checked with `mapped` bytes; false (view untouched)
// for index 3 or a content size of 0.
inline bool frame_view(const void* base, u64 mapped, u32 index, FrameView& out) {
    if (index >= kFrameCount || !check_region(base, mapped).ok())
        return false;
    const auto& r = *static_cast<const SurfaceRegion*>(base);
    // Loaded once and bounded again: the other process may change them after the check.
    const u32 fw = shared_load(r.frame_width);
    const u32 fh = shared_load(r.frame_height);
    if (fw == 0 || fh == 0 || fw > kFrameSide || fh > kFrameSide || mapped < expected_total(fw, fh))
        return false;
    const SurfaceFrameDescriptor& d = r.frames[index];
    u32 w = shared_load(d.content_width);
    u32 h = shared_load(d.content_height);
    if (w == 0 || h == 0)
        return false;
    w = w < fw ? w : fw;
    h = h < fh ? h : fh;
    out.pixels = static_cast<const u8*>(base) + kFrameOffset + index * frame_slot_bytes(fw, fh);
    out.stride = fw * 4;
    out.length = u64{out.stride} * h;
    out.width = w;
    out.height = h;
    out.sequence = shared_load(d.sequence);
    return true;
}

} // namespace ormel::surface
