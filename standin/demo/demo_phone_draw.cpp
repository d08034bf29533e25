// The phone as a player sees it: the surface host publishes a frame of the phone
// app's page (1024 x 1024) in the shared region, and on the game's render thread the
// framework's detours put it, scaled to the phone's 512 x 1024 screen, into the
// phone's render target; the game's other targets keep their own picture. The
// screen's pixels are checked against the scaling worked out here on its own.
#include "standin/demo/demo_phone_draw.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/draw.h"
#include "ormel-rt/surface/draw_hooks.h"

namespace standin {

namespace {

using namespace ormel;
namespace s = surface;

// The page: a dark background, a lighter band of rows 300..420 (a button) and a
// horizontal gradient; B, G, R, A bytes as the host writes them.
void page_pixel(u32 x, u32 y, u8 out[4]) {
    const bool button = y >= 300 && y < 420 && x >= 100 && x < 900;
    out[0] = static_cast<u8>(button ? 0xE0 : 0x30 + x / 8); // blue
    out[1] = static_cast<u8>(button ? 0x90 : 0x20);         // green
    out[2] = static_cast<u8>(button ? 0x20 : y / 4);        // red
    out[3] = 0xFF;
}

// The phone's pixel (j, i) as R, G, B, A: the page's column 2j + 1, rows i and i + 1
// (the last row alone) in equal parts.
void expected_pixel(u32 j, u32 i, u8 out[4]) {
    u8 a[4], b[4];
    page_pixel(2 * j + 1, i, a);
    page_pixel(2 * j + 1, i + 1 < 1024 ? i + 1 : 1023, b);
    out[0] = static_cast<u8>((a[2] + b[2]) / 2);
    out[1] = static_cast<u8>((a[1] + b[1]) / 2);
    out[2] = static_cast<u8>((a[0] + b[0]) / 2);
    out[3] = 255;
}

u32 checksum(const u8* bytes, std::size_t n) {
    u32 h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ bytes[i]) * 16777619u;
    return h;
}

} // namespace

bool demo_phone_draw(Game& world) {
    std::printf("demo: the phone app's page on the game's 3D phone: the surface host publishes a frame\n");
    SurfaceCells& cells = surface_cells();
    // The region as the host shares it, unless the phone surface has one open already.
    const bool own_region = !cells.active.load();
    std::vector<u8> region_bytes;
    if (own_region) {
        region_bytes.assign(s::kRegionSize, 0);
        s::init_region(region_bytes.data(), region_bytes.size());
        cells.region = region_bytes.data();
        cells.mapped_size = s::kRegionSize;
        cells.active = true;
    }
    const bool own_hooks = !cells.hook_a_installed.load() && !cells.hook_b_installed.load();
    surface_install_draw_hooks();
    const bool draw_before = cells.draw.load();
    cells.draw = true; // the app is chosen and the host is up

    u64 mapped = 0;
    s::SurfaceRegion* region = surface_live_region_mut(mapped);
    bool ok = region != nullptr;
    if (ok) {
        const u32 k = s::shared_load(region->host_index) % s::kFrameCount;
        u8* frame = reinterpret_cast<u8*>(region) + s::kFrameOffset + k * s::kFrameBytes;
        for (u32 y = 0; y < 1024; ++y)
            for (u32 x = 0; x < 1024; ++x)
                page_pixel(x, y, frame + (std::size_t{y} * 1024 + x) * 4);
        region->frames[k].content_width = 1024;
        region->frames[k].content_height = 1024;
        region->frames[k].sequence = 1;
        s::shared_store(region->published, k | s::kFrameReady);

        world.render_frame();
        world.render_frame(); // no new frame: the staged one is copied again
        const std::vector<u8> screen = world.target_pixels(0);
        std::vector<u8> expected(screen.size());
        for (u32 i = 0; i < 1024; ++i)
            for (u32 j = 0; j < 512; ++j)
                expected_pixel(j, i, &expected[(std::size_t{i} * 512 + j) * 4]);
        for (const auto& [x, y] : {std::pair<u32, u32>{10, 20}, {256, 360}, {511, 1023}}) {
            const u8* p = &screen[(std::size_t{y} * 512 + x) * 4];
            std::printf("demo:   phone screen pixel (%u, %u): R %u G %u B %u A %u\n", x, y, p[0], p[1], p[2], p[3]);
        }
        const u32 got = checksum(screen.data(), screen.size());
        const u32 want = checksum(expected.data(), expected.size());
        std::printf("demo:   phone screen checksum %08x (worked out: %08x), %llu frame(s) copied, %llu GPU copies\n",
                    got, want, static_cast<unsigned long long>(draw_counters().frames_copied.load()),
                    static_cast<unsigned long long>(draw_counters().gpu_copies.load()));
        u32 hud = 0;
        std::memcpy(&hud, world.target_pixels(1).data(), 4);
        ok = got == want && hud == Game::kStockPixel;
    }
    if (!ok)
        std::printf("demo: the phone did not show the page's frame\n");

    cells.draw = draw_before;
    if (own_hooks) {
        cells.shutting_down = true;
        surface_remove_draw_hooks();
        ok = surface_wait_for_draws() && ok;
        cells.shutting_down = false;
    }
    if (own_region) {
        cells.active = false;
        cells.region = nullptr;
        cells.mapped_size = 0;
    }
    std::fflush(stdout);
    return ok;
}

} // namespace standin
