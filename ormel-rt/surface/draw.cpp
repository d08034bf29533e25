/*
 * Copies host frames onto the phone's render target as the game draws it. surface_present checks
 * the target, takes the lock and readies two staging images; surface_take_frame then fills the
 * spare one from shared memory, and a GPU copy from the staged one to the target is recorded. The
 * lock is only tried, so a thread that finds it held skips its work instead of waiting.
 */
#include "ormel-rt/surface/draw.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/phone_draw.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/frame_copy.h"
#include "ormel-rt/surface/staging.h"

namespace ormel {

namespace gb = game_build;

namespace {

// A failed map can recur on every draw, so the log stops after the first 5.
constexpr u32 kMapFailuresLogged = 5;

// Everything but the lock and the counters is touched only with the lock held.
struct DrawingState {
    std::atomic<u8> lock{0};
    // Handles of the two images, 0 for none. They are set and cleared together, so testing the
    // first one is enough.
    u64 staging[2] = {0, 0};
    u16 width = 0;
    u16 height = 0;
    u8 format = 0;
    u8 staged_index = 0;
    // True once staged_index names an image that holds a frame.
    bool staged = false;
    u64 last_sequence = 0;
    u32 map_failures_logged = 0;
    bool gpu_copy_logged = false;
};

constinit DrawingState g_drawing{};
constinit DrawCounters g_counters{};

// The acquire pairs with the release in unlock, so a new holder sees everything the last one
// wrote.
bool try_lock() {
    u8 expected = 0;
    return g_drawing.lock.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}
void unlock() { g_drawing.lock.store(0, std::memory_order_release); }

// The phone's target is recognised by its size and format alone: one width, two heights, two
// formats.
bool phone_target(u16 width, u16 height, u8 format) {
    return width == gb::kPhoneTargetWidth &&
           (height == gb::kPhoneTargetHeightTall || height == gb::kPhoneTargetHeightShort) &&
           (format == gb::kPhoneFormatPlain || format == gb::kPhoneFormatSrgb);
}

void release_pair() {
    for (u64& image : g_drawing.staging) {
        release_staging_image(image);
        image = 0;
    }
    g_drawing.staged = false;
}

// Staging images of the target's size and format; false when they cannot be made.
bool staging_ready(u16 height, u8 format) {
    DrawingState& d = g_drawing;
    if (d.staging[0] != 0 && d.width == gb::kPhoneTargetWidth && d.height == height && d.format == format)
        return true;
    // Images made for another size are of no further use.
    if (d.staging[0] != 0)
        release_pair();
    u64 made[2] = {0, 0};
    bool ok = make_staging_pair(height, format, made);
    // If the sRGB images cannot be made, the plain format is tried before giving up.
    if (!ok && format == gb::kPhoneFormatSrgb)
        ok = make_staging_pair(height, gb::kPhoneFormatPlain, made);
    if (!ok) {
        log_fmt("ormel::surface: SgaImage_Create failed ({}x{} fmt={:#x})", gb::kPhoneTargetWidth, height, format);
        return false;
    }
    d.staging[0] = made[0];
    d.staging[1] = made[1];
    d.width = gb::kPhoneTargetWidth;
    d.height = height;
    // This is the target's format even after the plain fallback, so the next draw finds a match
    // and does not rebuild the pair.
    d.format = format;
    d.staged_index = 0;
    // New images hold no frame yet, so nothing may be copied from them until one is taken.
    d.staged = false;
    log_fmt("ormel::surface: staging ring ready ({}x{} fmt={:#x})", gb::kPhoneTargetWidth, height, format);
    return true;
}

} // namespace

DrawCounters& draw_counters() { return g_counters; }

// Needs the lock held and the staging pair ready. When it takes no frame, the one staged earlier
// stays in use and surface_present copies it again.
void surface_take_frame() {
    u64 mapped = 0;
    surface::SurfaceRegion* region = surface_live_region_mut(mapped);
    if (region == nullptr)
        return;
    if ((surface::shared_load(region->published) & surface::kFrameReady) == 0)
        return;
    // Trades the framework's buffer for the published one in a single step, so the two sides never
    // share a buffer. If the framework holds 2 and buffer 0 is published as ready, published
    // becomes 2 without the ready flag and the framework gets 0.
    const u32 old = surface::shared_exchange(region->published, surface::shared_load(region->framework_index));
    const u32 k = old & surface::kFrameIndexMask;
    // Index 3 names no frame (it would address the end of the mapping): nothing is read.
    if (k >= surface::kFrameCount)
        return;
    // The exchange has already handed this buffer over, so its index is stored before the steps
    // that can still fail.
    surface::shared_store(region->framework_index, k);
    surface::FrameView frame;
    if (!surface::frame_view(region, mapped, k, frame))
        return;

    DrawingState& d = g_drawing;
    // Picks the image not staged now (0 gives 1, 1 gives 0), so the CPU does not write into the
    // one the last GPU copy reads.
    const u8 next = d.staged_index ^ 1;
    MappedImage image;
    if (!map_staging_image(d.staging[next], image)) {
        if (d.map_failures_logged < kMapFailuresLogged) {
            ++d.map_failures_logged;
            log_line("ormel::surface: SgaImage_Map failed");
        }
        return;
    }
    copy_surface_pixels(frame.pixels, frame.length, frame.width, frame.height, frame.stride, image.data, d.width,
                        d.height, image.pitch);
    unmap_staging_image(image);
    // Switched only after the pixels are written and the image is unmapped, so a failure above
    // leaves the earlier frame staged.
    d.staged_index = next;
    d.staged = true;
    d.last_sequence = frame.sequence;
    g_counters.frames_copied.fetch_add(1, std::memory_order_relaxed);
}

void surface_present(u64 target, u8 skip) {
    const u16 width = game_read<u16>(target + gb::kImageWidthField);
    const u16 height = game_read<u16>(target + gb::kImageHeightField);
    const u8 format = game_read<u8>(target + gb::kImageFormatField);
    if (skip != 0 || !phone_target(width, height, format))
        return;
    SurfaceCells& cells = surface_cells();
    // Stamped before the draw test, so the cell shows that the phone is being drawn even while no
    // frames are wanted.
    cells.last_drew_ms.store(now_ms(), std::memory_order_relaxed);
    // The lock is tried last, so returning here never leaves it held.
    if (!cells.draw.load(std::memory_order_acquire) || !try_lock())
        return;
    if (link_ready() && game_address_ok(game_image_base()) && staging_ready(height, format)) {
        surface_take_frame();
        DrawingState& d = g_drawing;
        if (d.staged) {
            // Without a graphics context nothing is recorded, and the frame stays staged for a
            // later draw.
            if (auto context = read_tls_gfx_context()) {
                const u8 ok = record_staging_copy(*context, d.staging[d.staged_index], target);
                // Counts recorded copies whatever ok says; that result only goes into the log line
                // of the first copy.
                g_counters.gpu_copies.fetch_add(1, std::memory_order_relaxed);
                if (!d.gpu_copy_logged) {
                    d.gpu_copy_logged = true;
                    log_fmt("ormel::surface: live 3D phone glass blit active (ok={}, {}x{} fmt={:#x}, seq={})", ok,
                            d.width, d.height, format, d.last_sequence);
                }
            }
        }
    }
    unlock();
}

// Clears the handles as well, so a later surface_present would make a new pair.
void release_staging_images() {
    if (!try_lock())
        return;
    if (g_drawing.staging[0] != 0)
        release_pair();
    g_drawing.staged = false;
    unlock();
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_drawing_state() {
    g_drawing.lock = 0;
    g_drawing.staging[0] = g_drawing.staging[1] = 0;
    g_drawing.width = g_drawing.height = 0;
    g_drawing.format = 0;
    g_drawing.staged_index = 0;
    g_drawing.staged = false;
    g_drawing.last_sequence = 0;
    g_drawing.map_failures_logged = 0;
    g_drawing.gpu_copy_logged = false;
    g_counters.draws_seen = 0;
    g_counters.frames_copied = 0;
    g_counters.gpu_copies = 0;
    reset_staging_cells();
}
bool frame_staged() { return g_drawing.staged; }
u64 last_copied_sequence() { return g_drawing.last_sequence; }
} // namespace testing_only
#endif

} // namespace ormel
