// What the mod core starts of the mod's controls: the pad latch thread, the timed
// tasks of the pad shortcuts, the button prompts and the menu hint, and the prompt
// style in force. The controls feature fills the bodies; until then the thread only
// waits for its stop request and each task but the menu hint does nothing and keeps its period.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The pad latch thread's process-wide state: it outlives a runtime, so a second start
// in the same process starts no second thread.
namespace pad_latch_state {
inline constexpr u8 kNeverStarted = 0;
inline constexpr u8 kRunning = 1;
inline constexpr u8 kUnavailable = 2;
inline constexpr u8 kStopped = 3;
} // namespace pad_latch_state

struct PadLatch {
    std::atomic<u8> state{pad_latch_state::kNeverStarted};
    std::atomic<u8> stop_request{0};
    std::atomic<u8> alive{0};
    std::atomic<u16> latched{0};
    std::atomic<u16> current{0};
};
PadLatch& pad_latch();

// Starts the thread through the host once per process and logs how that went.
void start_pad_latch_thread();
// Asks the thread to stop and waits for it (at most 250 waits of 2 ms); the state is
// "stopped" afterwards either way.
void stop_pad_latch_thread();

TimerAnswer publish_prompts_task(const CallCtx& ctx, ModStateCell& state, u64 now);
TimerAnswer pad_shortcuts_task(const CallCtx& ctx, ModStateCell& state, u64 now);

// The controller and key menu hint, shown once.
struct MenuHintTask {
    std::optional<u64> first_run_ms;
    std::optional<std::string> menu_key;
    SharedModState state;
    u64 retry_window_ms = 8000;
};

// 0 Keyboard, 1 PlayStation, 2 Xbox.
u8 resolve_prompt_style(const CallCtx& ctx);
// The process-wide copy of the prompt style setting (0 Auto, 1 Keyboard, 2 PlayStation,
// 3 Xbox) that the resolution reads; set when the state is loaded and when the setting changes.
void set_prompt_style_setting(u8 setting);
u8 prompt_style_setting();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Stops a running latch thread and forgets that one was started.
void reset_pad_latch();
} // namespace testing_only
#endif

} // namespace ormel
