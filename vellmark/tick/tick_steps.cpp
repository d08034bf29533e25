#include "vellmark/tick/tick_steps.h"

namespace ormel {

// The high-risk op outcome fills this.
void high_risk_outcome_step(const CallCtx&, ModState&, Notices&) {}
// The manager meeting ride fills this.
void meeting_ride_step(const CallCtx&, ModState&) {}
// The owned yacht and jet fill these.
void owned_yacht_step(const CallCtx&, ModState&) {}
void owned_jet_step(const CallCtx&, ModState&) {}
// The gang scan fills this.
void hangout_scan_step(const CallCtx&, ModState&) {}
// Crew looks fill this.
void crew_looks_step(const CallCtx&, ModState&) {}

} // namespace ormel
