// Drawing the surface into the game's phone under Windows: the library in this
// program puts its detours into the stand-in game's routine tables, a synthetic frame
// is published in a region mapped through Windows, and the stand-in's render thread
// (a Windows thread, its graphics context found through the game's thread-local call)
// shows it in the phone's render target. Shutdown puts the tables back.
#include <windows.h>

#include <cstring>

#include "ormel-rt/game_build/phone_draw.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/draw.h"
#include "ormel-rt/surface/draw_hooks.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

namespace gb = ormel::game_build;
namespace s = ormel::surface;

std::uint64_t entry(const standin::Game& game, std::uint64_t offset) {
    std::uint64_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(game.base() + offset), 8);
    return v;
}

std::uint32_t pixel_at(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y) {
    std::uint32_t v;
    std::memcpy(&v, &pixels[(std::size_t{y} * 512 + x) * 4], 4);
    return v;
}

} // namespace

WIN_SCENARIO(phone_draw) {
    winhost::link_in_process(host);
    standin::Game game;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    ormel::set_link_pointer();
    LoadLibraryW(L"user32.dll");
    host.advance_ms(3'600'000); // an hour after boot, as the game's clock would be

    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(s::kRegionSize), nullptr);
    WCHECK(mapping != nullptr);
    auto* region = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, s::kRegionSize));
    WCHECK(region != nullptr);
    if (!region)
        return;
    WCHECK(s::init_region(region, s::kRegionSize));
    auto& cells = ormel::surface_cells();
    cells.region = region;
    cells.mapped_size = s::kRegionSize;
    cells.active = true;
    cells.draw = true;

    ormel::surface_install_draw_hooks();
    WCHECK(cells.hook_a_installed.load() && cells.hook_b_installed.load());
    WCHECK(entry(game, gb::kDrawEntryA) != game.base() + gb::kFnDrawMovieA);

    // A 1024 x 1024 frame in slot 1: B = x, G = y, R = 0x80 (low bytes).
    auto* pixels = reinterpret_cast<std::uint32_t*>(region + s::kFrameOffset + 1 * s::kFrameBytes);
    for (std::uint32_t y = 0; y < 1024; ++y)
        for (std::uint32_t x = 0; x < 1024; ++x)
            pixels[y * 1024 + x] = (x & 0xFF) | (y & 0xFF) << 8 | 0x80u << 16;
    auto& header = *reinterpret_cast<s::SurfaceRegion*>(region);
    header.frames[1].content_width = 1024;
    header.frames[1].content_height = 1024;
    header.frames[1].sequence = 42;
    header.published = 1 | s::kFrameReady;

    game.render_frame();
    const auto phone = game.target_pixels(0);
    // Column j shows source column 2j + 1; row i the mean of rows i and i + 1.
    WCHECK_EQ(pixel_at(phone, 10, 20), 0xFF000000u | 21u << 16 | 20u << 8 | 0x80u);
    WCHECK_EQ(pixel_at(phone, 100, 1023), 0xFF000000u | 201u << 16 | 0xFFu << 8 | 0x80u);
    WCHECK_EQ(pixel_at(game.target_pixels(1), 0, 0), standin::Game::kStockPixel);
    WCHECK_EQ(ormel::draw_counters().gpu_copies.load(), 1u);
    WCHECK_EQ(header.framework_index, 1u);
    WCHECK_EQ(cells.last_drew_ms.load(), ormel::now_ms());
    WCHECK_EQ(game.live_images(), 2u);

    cells.shutting_down = true;
    cells.draw = false;
    WCHECK(ormel::surface_remove_draw_hooks());
    WCHECK(ormel::surface_wait_for_draws());
    WCHECK_EQ(entry(game, gb::kDrawEntryA), game.base() + gb::kFnDrawMovieA);
    WCHECK_EQ(entry(game, gb::kDrawEntryB), game.base() + gb::kFnDrawMovieB);
    WCHECK_EQ(game.live_images(), 0u);
    WCHECK_EQ(game.foreign_render_calls(), 0u);

    ormel::testing_only::reset_surface_cells();
    ormel::testing_only::reset_drawing_state();
    UnmapViewOfFile(region);
    CloseHandle(mapping);
}
