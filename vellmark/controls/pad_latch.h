// The pad latch: a thread of the mod's own samples the game's pad and two keys every
// 8 ms and latches each new press into one shared word, so that a tap shorter than a
// timed task's period still reaches the task. The thread shares nothing but this
// record with the game thread, and every field of it is an atomic; each taker clears
// only its own bits of the latched word, so a press goes to exactly one taker.
#pragma once

#include <atomic>

#include "ormel-rt/base.h"

namespace ormel {

// The thread's process-wide state: it outlives a runtime, so a second start in the same
// process starts no second thread.
namespace pad_latch_state {
inline constexpr u8 kNeverStarted = 0;
inline constexpr u8 kRunning = 1;
inline constexpr u8 kUnavailable = 2;
inline constexpr u8 kStopped = 3;
} // namespace pad_latch_state

// The pad word: XInput's button bits, with the two bits XInput leaves free for keys.
namespace latch_bit {
inline constexpr u16 kKeyF = 0x0400;
inline constexpr u16 kSpace = 0x0800;
inline constexpr u16 kKeys = kKeyF | kSpace;
// What the boarding task takes: Y and key F.
inline constexpr u16 kBoarding = 0x8400;
// What the pad shortcuts take: D-pad down, left and right, Space and X.
inline constexpr u16 kShortcuts = 0x480E;
} // namespace latch_bit

struct PadLatch {
    std::atomic<u8> state{pad_latch_state::kNeverStarted};
    std::atomic<u8> stop_request{0};
    std::atomic<u8> alive{0};
    std::atomic<u16> latched{0}; // presses not taken yet
    std::atomic<u16> current{0}; // the latest sample
    std::atomic<u64> polls{0};   // samples taken
};
PadLatch& pad_latch();

// Starts the thread through the host once per process and logs how that went.
void start_pad_latch_thread();
// Asks the thread to stop and waits for it, at most 250 waits of 2 ms. True once no
// thread of the latch runs any more (or none ever ran): the state is "stopped" then.
// False when the thread is still in its loop: it is left "running" with its stop
// request set, because the library's code must not go away under it.
bool stop_pad_latch_thread();

bool latch_thread_running();
// Clears the bits of `mask` in the latched presses and answers those that were set;
// 0 while the thread does not run.
u16 take_latched_presses(u16 mask);
// The latest sample; 0 while the thread does not run.
u16 latch_current_word();
u64 latch_poll_count();
// The boarding task's press: Y or key F latched since it last asked (the bits are taken).
bool take_boarding_press();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Stops a running latch thread and forgets that one was started.
void reset_pad_latch();
// Runs `hook` at every sample of the thread, before it reads the pad (null: none).
void set_latch_sample_hook(void (*hook)());
} // namespace testing_only
#endif

} // namespace ormel
