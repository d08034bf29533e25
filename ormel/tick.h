// The per-frame tick of the running runtime, as the hook calls it.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

void runtime_tick(RuntimeState& state, u64 now_ms);

} // namespace ormel
