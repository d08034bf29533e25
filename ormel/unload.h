// The unload steps that belong to the running runtime (hooks, waits, scenes, bus rows...).
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

void runtime_unload(RuntimeState& state, u64 now_ms);

} // namespace ormel
