/*
 * Runs the pad latch thread and answers the timers of the prompt and shortcut tasks. The latch's
 * state lets the thread start once, while its alive flag tells a stopping caller when the loop has
 * ended. Timer tasks do a little work and return the time of their next run.
 */
#include "vellmark/controls/controls.h"

#include "ormel-rt/host/host.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

constinit PadLatch g_latch;

constexpr u32 kLatchPollMs = 8;
constexpr u32 kStopWaits = 250;
constexpr u32 kStopWaitMs = 2;

// Every 8 ms until the stop request; reading the pad and the two keys comes with
// the pad shortcuts.
ORMEL_MSABI u32 pad_latch_thread(void*) {
    // Acquire pairs with the release store of the stop request.
    while (g_latch.stop_request.load(std::memory_order_acquire) == 0)
        host::sleep_ms(kLatchPollMs);
    // Must stay the thread's last act on the latch, as stopping and resetting both wait for it.
    g_latch.alive.store(0, std::memory_order_release);
    return 0;
}

} // namespace

PadLatch& pad_latch() { return g_latch; }

void start_pad_latch_thread() {
    u8 expected = pad_latch_state::kNeverStarted;
    // Only the caller that moves the state out of kNeverStarted goes on; a repeated start, or one
    // after a stop, does nothing.
    if (!g_latch.state.compare_exchange_strong(expected, pad_latch_state::kRunning))
        return;
    // Set before the thread exists: a thread that ended at once would otherwise have its 0
    // overwritten by this 1.
    g_latch.alive.store(1, std::memory_order_release);
    void* thread = nullptr;
    if (host::has(ORMEL_LINK.create_thread))
        thread = (*ORMEL_LINK.create_thread)(nullptr, 0, pad_latch_thread, nullptr, 0, nullptr);
    if (thread != nullptr) {
        // Closing the handle doesn't end the thread; from here on only the alive flag tells
        // whether it runs.
        if (host::has(ORMEL_LINK.close_handle))
            (*ORMEL_LINK.close_handle)(thread);
        log_fmt("vellmark: pad latch thread {}", "started");
        return;
    }
    // No thread will clear the flag, and reset_pad_latch would wait on it forever.
    g_latch.alive.store(0, std::memory_order_release);
    g_latch.state.store(pad_latch_state::kUnavailable);
    log_fmt("vellmark: pad latch thread {}", "unavailable: presses are read by the timers only");
}

void stop_pad_latch_thread() {
    if (g_latch.state.load() == pad_latch_state::kRunning) {
        g_latch.stop_request.store(1, std::memory_order_release);
        // Waits at most 250 times 2 ms, about half a second, then goes on either way.
        for (u32 i = 0; i < kStopWaits && g_latch.alive.load(std::memory_order_acquire) != 0; ++i)
            host::sleep_ms(kStopWaitMs);
    }
    g_latch.state.store(pad_latch_state::kStopped);
}

// The button prompts fill the rest of this; the crew speech queue plays here.
TimerAnswer publish_prompts_task(const CallCtx& ctx, ModStateCell& state, u64 now) {
    pump_crew_speech_queue(ctx, state, now);
    return TimerAnswer::at(now + 250);
}
// The pad shortcuts fill this.
TimerAnswer pad_shortcuts_task(const CallCtx&, ModStateCell&, u64 now) { return TimerAnswer::at(now + 50); }
// The prompt style setting fills this.
u8 resolve_prompt_style(const CallCtx&) { return 0; }

namespace {
constinit std::atomic<u8> g_prompt_style_setting{0};
} // namespace
// Relaxed is enough, as the value stands alone and orders no other data.
void set_prompt_style_setting(u8 setting) { g_prompt_style_setting.store(setting, std::memory_order_relaxed); }
u8 prompt_style_setting() { return g_prompt_style_setting.load(std::memory_order_relaxed); }

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_pad_latch() {
    g_latch.stop_request.store(1, std::memory_order_release);
    // Without a time limit, because clearing stop_request while the thread still runs could make
    // it miss the request.
    while (g_latch.alive.load(std::memory_order_acquire) != 0)
        host::sleep_ms(1);
    g_latch.state.store(pad_latch_state::kNeverStarted);
    g_latch.stop_request.store(0);
    g_latch.latched.store(0);
    g_latch.current.store(0);
}
} // namespace testing_only
#endif

} // namespace ormel
