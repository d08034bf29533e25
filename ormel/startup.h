// Start-up: the running state built from the settings, the log, the language and the
// mod's registration; and its end, once unload or a test lets go of it.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

// mode 0: early init (no thread known yet); mode 1: first hook call on `thread_id`.
// Answers the running state, or null when the runtime is to stay off for good.
RuntimeState* start_runtime(u32 mode, u32 thread_id);
// True when `name` is a registered action of the running runtime.
bool runtime_has_action(const RuntimeState& state, std::string_view name);
// Runs the mod's unload waits that have not ended yet: true once every thread of the
// mod has ended (the waits are then dropped), false while one still runs.
bool run_unload_waits(RuntimeState& state);
// Frees a state, after the unload waits that have not run yet: unload's last step, and tests.
void destroy_runtime_state(RuntimeState* state);

} // namespace ormel
