/*
 * A thread samples the pad and two keys, turns each change from up to down into a bit of one
 * shared word, and timed tasks take those bits out when they run. Starting claims `state` once;
 * the thread then loops until `stop_request` is set and clears `alive` as its last act, which is
 * what stopping waits for. Readers look at `state` first, so without a running thread they answer
 * 0 and the tasks fall back on their own reads.
 */
#include "vellmark/controls/pad_latch.h"

#include "ormel-rt/host/host.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/poll.h"

namespace ormel {

namespace {

constinit PadLatch g_latch;

constexpr u32 kLatchPollMs = 8;
// 250 waits of 2 ms make the 500 ms that the log text in `stop_pad_latch_thread` spells out, so a
// change to either number must change that text too.
constexpr u32 kStopWaits = 250;
constexpr u32 kStopWaitMs = 2;
constexpr u8 kVkF = 0x46;
constexpr u8 kVkSpace = 0x20;

#if ORMEL_TEST_SEAMS
constinit std::atomic<void (*)()> g_sample_hook{nullptr};
#endif

// The pad word of one sample: the game's pad buttons (0 without a usable pad row),
// with key F and Space in the two bits XInput leaves free.
u16 sample_pad_word(const KeyCodeSet& keys) {
    const PadReading pad = game_pad_state();
    // The key bits are masked out of the pad's word, so a pad value of 0x8400 gives 0x8000 and key
    // F can only come from the keyboard.
    u16 word = pad.present() ? static_cast<u16>(pad.buttons & ~latch_bit::kKeys) : u16{0};
    bool focused = false;
    const KeySnapshot snapshot = keyboard_snapshot(keys, focused);
    if (snapshot.vk_down(kVkF))
        word |= latch_bit::kKeyF;
    if (snapshot.vk_down(kVkSpace))
        word |= latch_bit::kSpace;
    return word;
}

// It touches nothing of the mod's state or the framework's: only the latch, the game's
// pad records, the keyboard and the host's sleep.
ORMEL_MSABI u32 pad_latch_thread(void*) {
    KeyCodeSet keys;
    keys.add(kVkF);
    keys.add(kVkSpace);
    u16 previous = 0;
    while (g_latch.stop_request.load(std::memory_order_acquire) == 0) {
#if ORMEL_TEST_SEAMS
        if (void (*hook)() = g_sample_hook.load(std::memory_order_acquire))
            hook();
#endif
        const u16 word = sample_pad_word(keys);
        // Only bits that were up in the last sample count: 0x1000 followed by 0x9000 gives 0x8000,
        // and a held button latches once. Since `previous` starts at 0, a button already down at
        // the first sample counts as a press.
        const u16 pressed = word & static_cast<u16>(~previous);
        // An atomic OR keeps presses nobody has taken yet and cannot undo a taker clearing its
        // bits at the same moment.
        if (pressed != 0)
            g_latch.latched.fetch_or(pressed, std::memory_order_acq_rel);
        g_latch.current.store(word, std::memory_order_release);
        g_latch.polls.fetch_add(1, std::memory_order_relaxed);
        host::sleep_ms(kLatchPollMs);
        previous = word;
    }
    g_latch.alive.store(0, std::memory_order_release);
    return 0;
}

} // namespace

PadLatch& pad_latch() { return g_latch; }

void start_pad_latch_thread() {
    u8 expected = pad_latch_state::kNeverStarted;
    // The exchange succeeds only from "never started", so a thread that could not be created, or
    // was stopped, is not tried again.
    if (!g_latch.state.compare_exchange_strong(expected, pad_latch_state::kRunning))
        return;
    // Set before the thread exists: set afterwards, it could overwrite the 0 of a thread that had
    // already ended, and a stop would wait for nothing.
    g_latch.alive.store(1, std::memory_order_release);
    void* thread = nullptr;
    if (host::has(ORMEL_LINK.create_thread))
        thread = (*ORMEL_LINK.create_thread)(nullptr, 0, pad_latch_thread, nullptr, 0, nullptr);
    if (thread != nullptr) {
        // Closing the handle does not end the thread; stopping relies on `alive`, not on the
        // handle.
        if (host::has(ORMEL_LINK.close_handle))
            (*ORMEL_LINK.close_handle)(thread);
        log_fmt("vellmark: pad latch thread {}", "started");
        return;
    }
    g_latch.alive.store(0, std::memory_order_release);
    g_latch.state.store(pad_latch_state::kUnavailable);
    log_fmt("vellmark: pad latch thread {}", "unavailable: presses are read by the timers only");
}

bool stop_pad_latch_thread() {
    // In any other state there is no thread to wait for. "Stopped" is stored even if none was
    // started, which also keeps a later start from creating one.
    if (g_latch.state.load() == pad_latch_state::kRunning) {
        g_latch.stop_request.store(1, std::memory_order_release);
        for (u32 i = 0; i < kStopWaits && g_latch.alive.load(std::memory_order_acquire) != 0; ++i)
            host::sleep_ms(kStopWaitMs);
        if (g_latch.alive.load(std::memory_order_acquire) != 0) {
            log_line("vellmark: the pad latch thread did not stop within 500 ms");
            return false;
        }
    }
    g_latch.state.store(pad_latch_state::kStopped);
    return true;
}

bool latch_thread_running() { return g_latch.state.load(std::memory_order_acquire) == pad_latch_state::kRunning; }

u16 take_latched_presses(u16 mask) {
    if (!latch_thread_running())
        return 0;
    // A failed exchange reloads `seen`, so a press latched in between is kept. With 0x8002 latched
    // and a mask of 0x8400, the word becomes 0x0002 and the answer is 0x8000.
    u16 seen = g_latch.latched.load(std::memory_order_acquire);
    while ((seen & mask) != 0 &&
           !g_latch.latched.compare_exchange_weak(seen, static_cast<u16>(seen & ~mask), std::memory_order_acq_rel))
        ;
    return seen & mask;
}

u16 latch_current_word() { return latch_thread_running() ? g_latch.current.load(std::memory_order_acquire) : u16{0}; }

u64 latch_poll_count() { return g_latch.polls.load(std::memory_order_relaxed); }

bool take_boarding_press() { return take_latched_presses(latch_bit::kBoarding) != 0; }

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_pad_latch() {
    g_sample_hook.store(nullptr, std::memory_order_release);
    g_latch.stop_request.store(1, std::memory_order_release);
    // The fields are reset only after the thread has left its loop; clearing `stop_request`
    // earlier could let it miss the request and run on.
    while (g_latch.alive.load(std::memory_order_acquire) != 0)
        host::sleep_ms(1);
    g_latch.state.store(pad_latch_state::kNeverStarted);
    g_latch.stop_request.store(0);
    g_latch.latched.store(0);
    g_latch.current.store(0);
    g_latch.polls.store(0);
}
void set_latch_sample_hook(void (*hook)()) { g_sample_hook.store(hook, std::memory_order_release); }
} // namespace testing_only
#endif

} // namespace ormel
