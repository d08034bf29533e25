// The phone-surface region as another process wrote it. A laid-out region gets header
// patches, the from-page ring's counts and its data from the input; then the library
// reads page messages and frames from it as the phone phase does. Every message taken
// is UTF-8 of at most 65,536 bytes, every read moves the read count forward and never
// past the write count, and a frame lies inside the mapping.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/json.h"
#include "ormel-rt/surface/surface.h"
#include "ormel-rt/text/utf8.h"
#include "surface-protocol/region.h"
#include "surface-protocol/ring.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"

using namespace ormel;
using namespace ormel::surface;

namespace {

u8* region() {
    static std::vector<u8>* bytes = new std::vector<u8>(kRegionSize, 0);
    return bytes->data();
}

void one_input(const uint8_t* data, size_t size) {
    (void)fuzz::host();
    u8* base = region();
    init_region(base, kRegionSize);
    u8* ring_data = base + kFromPageRingOffset;
    std::memset(ring_data, 0, kMessageRingBytes);

    FuzzedDataProvider in(data, size);
    auto& r = *reinterpret_cast<SurfaceRegion*>(base);
    const u8 how = in.ConsumeIntegral<u8>();
    if (how & 1) { // header patches
        const usize patches = in.ConsumeIntegralInRange<usize>(1, 8);
        for (usize i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
            const usize at = in.ConsumeIntegralInRange<usize>(0, kHeaderSize - 1);
            std::vector<u8> patch = in.ConsumeBytes<u8>(in.ConsumeIntegralInRange<usize>(1, 16));
            const usize n = std::min(patch.size(), kHeaderSize - at);
            if (n != 0)
                std::memcpy(base + at, patch.data(), n);
        }
    }
    const u32 read = in.ConsumeIntegral<u32>();
    const u32 write = how & 2 ? in.ConsumeIntegral<u32>() : read + in.ConsumeIntegralInRange<u32>(0, kMessageRingBytes);
    r.rings[kFromPageRing].read_count = read;
    r.rings[kFromPageRing].write_count = write;
    std::vector<u8> bytes = in.ConsumeRemainingBytes<u8>();
    for (usize i = 0; i < bytes.size() && i < kMessageRingBytes; ++i)
        ring_data[(read + i) % kMessageRingBytes] = bytes[i];

    SurfaceCells& cells = surface_cells();
    cells.region = base;
    cells.mapped_size = kRegionSize;
    cells.active = true;
    testing_only::reset_surface_logs();

    // As many reads as four frames of the phone phase make.
    for (u32 reads = 0; reads < 64; ++reads) {
        const u32 before = r.rings[kFromPageRing].read_count;
        const u32 fill = r.rings[kFromPageRing].write_count - before;
        std::optional<PageMessage> m = surface_next_page_message();
        if (!m)
            break;
        const u32 after = r.rings[kFromPageRing].read_count;
        FUZZ_CHECK(after - before <= fill && after != before, "read {} -> {} with a fill of {}", before, after, fill);
        FUZZ_CHECK(m->text.size() <= kMaxMessage, "a message of {} bytes", m->text.size());
        if (m->taken) {
            FUZZ_CHECK(valid_utf8(m->text), "message {:?}", m->text);
            (void)json_field(m->text, "code");
        } else {
            FUZZ_CHECK(m->text.empty(), "a refused message keeps {} bytes", m->text.size());
        }
    }

    for (u32 i = 0; i < 4; ++i) {
        FrameView v;
        if (!surface_frame(i, v))
            continue;
        FUZZ_CHECK(i < kFrameCount, "frame index {}", i);
        FUZZ_CHECK(v.pixels >= base && v.pixels + v.length <= base + kRegionSize, "frame {} outside the mapping", i);
        FUZZ_CHECK(v.length >= u64{v.stride} * v.height && v.width >= 1 && v.width <= kFrameSide && v.height >= 1 &&
                       v.height <= kFrameSide,
                   "frame {}: {}x{} stride {} length {}", i, v.width, v.height, v.stride, v.length);
    }
    cells.active = false;
    cells.region = nullptr;
    cells.mapped_size = 0;
    // The lines this input logged go now: kept, they would read as a leak of this input.
    fuzz::host().clear_debug();
}
} // namespace

FUZZ_TARGET(one_input)
