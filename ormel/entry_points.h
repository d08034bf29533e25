// What the exported entry points keep: the process-wide runtime slot, the busy flag that
// guards it, and the queue of action names handed in from other threads and mods.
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

// The driver behind the hook stub.
extern "C" ORMEL_MSABI void ormel_input_hook_entry();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Puts every process-wide cell back to its state at load.
void reset_runtime_cells();
} // namespace testing_only
#endif

} // namespace ormel
