// The boss's side of the high-risk ops: the prep purchases, the Elite Unit, the yacht's
// approach craft and the launch that commits the crew. Each works on the borrowed state
// and answers the one notification it shows; the mod tick decides the op later.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "vellmark/state/heist_state.h"

namespace ormel {

struct ModState;

struct HeistActionOutcome {
    bool changed = false;     // the state changed and wants saving
    std::string notification; // empty when the action did nothing at all
    bool refused = false;     // the notification says why nothing changed
};

std::string_view high_risk_op_name(HighRiskOp op);

// The yacht's bribe (prep 3), the jet's inside man (prep 1) or radar jammer (prep 3).
HeistActionOutcome buy_heist_prep(ModState& state, HighRiskOp op, u64 prep);
HeistActionOutcome train_elite_unit(ModState& state, HighRiskOp op);
// 1 Speedboat, 2 Sea Heli; going from the Sea Heli to the Speedboat is free.
HeistActionOutcome stage_approach_vehicle(ModState& state, u64 approach);
HeistActionOutcome launch_high_risk_op(ModState& state, HighRiskOp op);

} // namespace ormel
