// The two draw detours in the game's routine tables. Each runs the routine it
// replaced first, so the game's own drawing is done, and then hands a plausible
// render target to the surface drawing; the in-flight count lets shutdown wait until
// no detour runs before the mapping and the staging images go.
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/phone_draw.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/draw.h"
#include "ormel-rt/surface/draw_hooks.h"
#include "ormel-rt/windows/win32.h"

namespace ormel {

namespace gb = game_build;

namespace {

using DrawAFn = u64(ORMEL_MSABI*)(u64 command, u64 a2, u64 a3, u64 a4);
using DrawBFn = void(ORMEL_MSABI*)(u64 command, u64 a2, u64 a3, u64 a4);

constexpr u32 kWaitSteps = 200;
constexpr u32 kSettleMs = 30;

// The render target a plausible draw command's record points at, or 0.
u64 target_of(u64 command, u64 record_field) {
    const u64 record = game_read<u64>(command + record_field);
    if (!game_address_ok(record))
        return 0;
    const u64 target = game_read<u64>(record + gb::kTargetRecordTargetField);
    return game_address_ok(target) ? target : 0;
}

ORMEL_MSABI u64 surface_draw_hook_a(u64 command, u64 a2, u64 a3, u64 a4) {
    SurfaceCells& cells = surface_cells();
    cells.in_flight.fetch_add(1, std::memory_order_acq_rel);
    const u64 result = reinterpret_cast<DrawAFn>(cells.hook_a_replaced.load(std::memory_order_acquire))(command, a2, a3,
                                                                                                        a4);
    if (!cells.shutting_down.load(std::memory_order_acquire) && game_address_ok(command)) {
        draw_counters().draws_seen.fetch_add(1, std::memory_order_relaxed);
        if (const u64 target = target_of(command, gb::kDrawCommandATargetRecordField))
            surface_present(target, game_read<u8>(command + gb::kDrawCommandASkipField));
    }
    cells.in_flight.fetch_sub(1, std::memory_order_acq_rel);
    return result;
}

ORMEL_MSABI void surface_draw_hook_b(u64 command, u64 a2, u64 a3, u64 a4) {
    SurfaceCells& cells = surface_cells();
    cells.in_flight.fetch_add(1, std::memory_order_acq_rel);
    reinterpret_cast<DrawBFn>(cells.hook_b_replaced.load(std::memory_order_acquire))(command, a2, a3, a4);
    if (!cells.shutting_down.load(std::memory_order_acquire) && game_address_ok(command)) {
        draw_counters().draws_seen.fetch_add(1, std::memory_order_relaxed);
        if (game_read<u8>(command + gb::kDrawCommandBKindField) == gb::kDrawCommandBMovieKind) {
            if (const u64 target = target_of(command, gb::kDrawCommandBTargetRecordField))
                surface_present(target, 0);
        }
    }
    cells.in_flight.fetch_sub(1, std::memory_order_acq_rel);
}

PatchBytes bytes_of(u64 value) {
    PatchBytes b;
    for (usize i = 0; i < 8; ++i)
        b[i] = static_cast<u8>(value >> (8 * i));
    return b;
}

struct Hook {
    u64 entry;
    u64 original;
    u64 detour;
    std::atomic<bool>& installed;
    std::atomic<u64>& replaced;
};

// Both hooks, in order; the detours' addresses are taken here, where they are known.
template <typename Visit>
void for_each_hook(Visit&& visit) {
    SurfaceCells& c = surface_cells();
    Hook a{gb::kDrawEntryA, gb::kFnDrawMovieA, reinterpret_cast<u64>(&surface_draw_hook_a), c.hook_a_installed,
           c.hook_a_replaced};
    Hook b{gb::kDrawEntryB, gb::kFnDrawMovieB, reinterpret_cast<u64>(&surface_draw_hook_b), c.hook_b_installed,
           c.hook_b_replaced};
    visit(a);
    visit(b);
}

} // namespace

void surface_install_draw_hooks() {
    // The entries are read at fixed offsets from the base: a base of 0 would read raw low addresses.
    const u64 base = game_image_base();
    if (!link_ready() || !game_address_ok(base))
        return;
    for_each_hook([&](Hook& h) {
        if (h.installed.load())
            return;
        // Kept before the entry changes: the render thread may call the detour at once.
        h.replaced.store(base + h.original, std::memory_order_release);
        auto r = patch_bytes(base, h.entry, bytes_of(base + h.original), bytes_of(h.detour), PatchDirection::Install);
        if (!r.is_ok())
            return;
        h.installed.store(true, std::memory_order_release);
        if (h.entry == gb::kDrawEntryB)
            log_line("ormel::surface: hooked 3D phone render target (UiMovieRtDrawCmd)");
    });
}

bool surface_remove_draw_hooks() {
    bool any = false;
    const u64 base = game_image_base();
    for_each_hook([&](Hook& h) {
        if (!h.installed.load())
            return;
        any = true;
        auto r = patch_bytes(base, h.entry, bytes_of(h.replaced.load()), bytes_of(h.detour), PatchDirection::Restore);
        if (r.is_ok())
            h.installed.store(false, std::memory_order_release);
    });
    return any;
}

bool surface_wait_for_draws() {
    SurfaceCells& cells = surface_cells();
    for (u32 i = 0; i < kWaitSteps && cells.in_flight.load(std::memory_order_acquire) != 0; ++i)
        host::sleep_ms(1);
    host::sleep_ms(kSettleMs);
    // A draw still running may be using the staging images and reading the mapping:
    // both stay, as they are, for the rest of the process.
    if (cells.in_flight.load(std::memory_order_acquire) != 0) {
        log_fmt("ormel::surface: {} draw(s) still running at shutdown; the mapping and staging images stay",
                cells.in_flight.load());
        return false;
    }
    release_staging_images();
    log_line("ormel::surface: shutdown complete (vtables restored)");
    return true;
}

} // namespace ormel
