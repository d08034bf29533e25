#include "vellmark/tick/tick_steps.h"

#include "vellmark/core/high_risk_resolve.h"
#include "vellmark/crew/crew_looks.h"

namespace ormel {

void high_risk_outcome_step(const CallCtx& ctx, ModState& state, Notices& notices) {
    resolve_high_risk_op(ctx, state, notices);
}
// The manager meeting ride fills this.
void meeting_ride_step(const CallCtx&, ModState&) {}
// The owned yacht and jet fill these.
void owned_yacht_step(const CallCtx&, ModState&) {}
void owned_jet_step(const CallCtx&, ModState&) {}
void crew_looks_step(const CallCtx& ctx, ModState& state) { keep_crew_looks(ctx, state); }

} // namespace ormel
