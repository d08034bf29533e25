// Step 15 of the mod tick: the gang hangouts the scan finds near the boss.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Step 15: gang hangouts near the boss; its notice is shown after the borrow.
void hangout_scan_step(const CallCtx& ctx, ModState& state, Notices& notices);

} // namespace ormel
