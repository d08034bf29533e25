// Turning key presses and queued names into runs of action handlers, on the home thread.
#pragma once

#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

using FiredList = std::vector<u64>;

// Rising edges of the actions' key bindings in this frame's keyboard snapshot.
void key_binding_edges(RuntimeState& state, u64 now, FiredList& fired);
// Names queued by other threads and mods.
void pending_action_names(RuntimeState& state, FiredList& fired);
// Answers whether the rest of the tick runs on this thread; queues presses for
// the home thread otherwise.
bool home_thread_check(RuntimeState& state, u32 thread, u64 now, FiredList& fired);
// Retries, then this frame's presses, then the mod's request to open its menu.
void run_actions(RuntimeState& state, const FiredList& fired, u64 now);
void run_action(RuntimeState& state, u64 index, u64 first, u64 now);

} // namespace ormel
