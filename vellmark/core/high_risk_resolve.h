// The mod tick's decision of a high-risk op whose end minute has come: the roll, the
// casualties among the committed crew, the reward or the prep reset, the roster, counters
// and morale, the Ops Log, one notice and the save.
#pragma once

#include "ormel-rt/base.h"
#include "vellmark/state/heist_state.h"

namespace ormel {

struct CallCtx;
struct ModState;
struct Notices;

// The odds of an op with the state as it is now.
u32 high_risk_odds(const ModState& state, HighRiskOp op);

// Runs under the tick's borrow of the state; the notice it raises is shown after it.
void resolve_high_risk_op(const CallCtx& ctx, ModState& state, Notices& notices);

} // namespace ormel
