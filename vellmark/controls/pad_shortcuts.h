// The pad shortcuts, every 50 ms: pull over, ask the driver, answer a crew request, and
// the controller chord that opens the mod's menu.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Runs again 50 ms later, always.
TimerAnswer pad_shortcuts_task(const CallCtx& ctx, const SharedModState& state, u64 now);

} // namespace ormel
