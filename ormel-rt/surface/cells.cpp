/*
 * Holds the one set of surface cells and gives readers a checked view of the mapped region.
 * surface_live_region rereads the cells and checks the region again on each call, and
 * surface_frame builds on it to bound a single frame. The pointers they give hold only while the
 * mapping stays in place.
 */
#include "ormel-rt/surface/cells.h"

namespace ormel {

constinit SurfaceCells detail::g_surface_cells{};

namespace {
SurfaceCells& g_cells = detail::g_surface_cells;
} // namespace

const surface::SurfaceRegion* surface_live_region(u64& mapped) {
    // Set first, so that a null result comes with a size of 0.
    mapped = 0;
    // Read before region and mapped_size, so a writer that releases active last has both seen
    // complete here.
    if (!g_cells.active.load(std::memory_order_acquire))
        return nullptr;
    u8* region = g_cells.region.load(std::memory_order_acquire);
    const u64 size = g_cells.mapped_size.load(std::memory_order_acquire);
    if (!surface::check_region(region, size).ok())
        return nullptr;
    mapped = size;
    return reinterpret_cast<const surface::SurfaceRegion*>(region);
}

bool surface_frame(u32 index, surface::FrameView& out) {
    u64 mapped = 0;
    const surface::SurfaceRegion* region = surface_live_region(mapped);
    return region != nullptr && surface::frame_view(region, mapped, index, out);
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
// The cells are listed by hand, so a new one needs its own line here.
void reset_surface_cells() {
    SurfaceCells& c = g_cells;
    c.active = false;
    c.region = nullptr;
    c.mapped_size = 0;
    c.file = nullptr;
    c.mapping = nullptr;
    c.width = 0;
    c.height = 0;
    c.draw = false;
    c.last_drew_ms = 0;
    c.shutting_down = false;
    c.hook_a_installed = false;
    c.hook_b_installed = false;
    c.hook_a_replaced = 0;
    c.hook_b_replaced = 0;
    c.in_flight = 0;
}
} // namespace testing_only
#endif

} // namespace ormel
