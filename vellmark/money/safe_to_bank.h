// Emptying the Ostrel Safe into the game's bank, at most 100,000 a run; when the bank
// refuses, what fits goes into the wallet instead.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

inline constexpr u64 kSafeBankReportDelayMs = 2000;

// NotInGame without the boss; an error giving the wallet its cash leaves the Safe as it
// was and is answered. Borrows the state, writes its log lines, saves what moved and
// shows its notification once the borrow is released; a deposit's report follows 2 s
// later in the log.
Status collect_safe_to_bank(const CallCtx& ctx, ModStateCell& state);

} // namespace ormel
