// Process-wide cells of the phone surface, shared by the game thread (the phone phase,
// setup and shutdown) and the render thread (the draw detours). Zero at load.
#pragma once

#include <atomic>

#include "ormel-rt/base.h"
#include "surface-protocol/region.h"

namespace ormel {

struct SurfaceCells {
    std::atomic<bool> active{false};
    std::atomic<u8*> region{nullptr};
    std::atomic<u64> mapped_size{0};
    std::atomic<void*> file{nullptr};
    std::atomic<void*> mapping{nullptr};
    // The descriptor's size, each side clamped to 64..1024.
    std::atomic<u32> width{0};
    std::atomic<u32> height{0};
    // Copy the host's frames into the phone: the app is chosen and the host is up.
    std::atomic<bool> draw{false};
    // When the game last drew the phone's render target (ms); 0 = never.
    std::atomic<u64> last_drew_ms{0};
    // Set before the draw hooks go; the detours then do no work of their own.
    std::atomic<bool> shutting_down{false};
    std::atomic<bool> hook_a_installed{false};
    std::atomic<bool> hook_b_installed{false};
    std::atomic<u64> hook_a_replaced{0};
    std::atomic<u64> hook_b_replaced{0};
    // Detours running now; shutdown waits for 0 before the mapping goes.
    std::atomic<u32> in_flight{0};
};

namespace detail {
extern constinit SurfaceCells g_surface_cells;
} // namespace detail

// Inline: the idle phone phase reads the draw time here every frame.
inline SurfaceCells& surface_cells() { return detail::g_surface_cells; }

// The mapped region while the surface is active and the region checks, else null;
// `mapped` gets the mapped size.
const surface::SurfaceRegion* surface_live_region(u64& mapped);
inline surface::SurfaceRegion* surface_live_region_mut(u64& mapped) {
    return const_cast<surface::SurfaceRegion*>(surface_live_region(mapped));
}

// Frame `index` of the live region, bounded as surface::frame_view bounds it.
bool surface_frame(u32 index, surface::FrameView& out);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Every cell back to its state at load (the mapping is not released).
void reset_surface_cells();
} // namespace testing_only
#endif

} // namespace ormel
