// Drawing the newest surface frame into the phone's render target on the game's
// render thread: the drawing lock, the two staging images and which of them holds the
// last copied frame, and the counters the detours keep.
#pragma once

#include <atomic>

#include "ormel-rt/base.h"

namespace ormel {

// The detours' work after the game's own drawing of `target` (the skip flag is the
// draw command's).
void surface_present(u64 target, u8 skip);

// Copies the newest published frame, when there is one, into the staging image that
// does not hold the last one. Called with the drawing lock held.
void surface_take_frame();

struct DrawCounters {
    std::atomic<u64> draws_seen{0};
    std::atomic<u64> frames_copied{0};
    std::atomic<u64> gpu_copies{0};
};
DrawCounters& draw_counters();

// Shutdown: gives the staging images back when the drawing lock can be taken.
void release_staging_images();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// The drawing state as at load (images are forgotten, not released).
void reset_drawing_state();
bool frame_staged();
u64 last_copied_sequence();
} // namespace testing_only
#endif

} // namespace ormel
