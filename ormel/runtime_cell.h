// The process-wide runtime slot, the busy flag that guards it, and the queue of
// action names handed in from other threads and mods.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

enum class RuntimeTag : u64 { NotStarted = 0, Running = 1, Off = 2 };

struct RuntimeCell {
    RuntimeTag tag = RuntimeTag::NotStarted;
    RuntimeState* state = nullptr;
};

RuntimeCell& runtime_cell();

// The one guard of the runtime: taken by an atomic exchange, never waited for
// (except by unload's bounded retry), released by a plain store.
bool try_take_busy();
void release_busy();
bool busy_taken();

// Trivially destructible so it can live in zero-initialised static storage; the
// list is created on first use.
struct PendingActionQueue {
    u64 lock = 0;
    std::vector<std::string>* names = nullptr;
    std::atomic<u8> pending{0};
};

PendingActionQueue& pending_actions();

// Appends a copy of `name` under the host lock and raises the pending flag.
void queue_pending_action(std::string_view name);
// Takes every queued name when the pending flag was raised (the lock is touched
// only then).
std::vector<std::string> take_pending_actions();
// Frees the queue under the host lock (unload).
void release_pending_actions();

// Start-up and the tick, as the entry points call them.
// mode 0: early init (no thread known yet); mode 1: first hook call on `thread_id`.
// Answers the running state, or null when the runtime is to stay off for good.
RuntimeState* start_runtime(u32 mode, u32 thread_id);
void runtime_tick(RuntimeState& state, u64 now_ms);
// Unload steps that belong to the running runtime (hooks, scenes, bus rows...).
void runtime_unload(RuntimeState& state, u64 now_ms);
// True when `name` is a registered action of the running runtime.
bool runtime_has_action(const RuntimeState& state, std::string_view name);
// Runs the mod's unload waits once: each thread of the mod has ended or had its time.
void run_unload_waits(RuntimeState& state);
// Frees a state, after the unload waits that have not run yet: unload's last step, and tests.
void destroy_runtime_state(RuntimeState* state);

// The driver behind the hook stub.
extern "C" ORMEL_MSABI void ormel_input_hook_entry();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Puts every process-wide cell back to its state at load.
void reset_runtime_cells();
} // namespace testing_only
#endif

} // namespace ormel
