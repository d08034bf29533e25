// The events pump, once per frame after the due timed tasks: the events that reach
// this mod (its own queue, then the bus ring), the game events derived from the
// player, and the entities that came or went.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

void runtime_pump_events(RuntimeState& state, u64 now_ms);

} // namespace ormel
