// The steps of the mod tick that other features of the mod core bring: each is called
// in its place and under its group's borrow, and does nothing until its feature lands.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/tick/hangout_scan_step.h"
#include "vellmark/tick/managers_tick.h"
#include "vellmark/tick/crew_upkeep.h"
#include "vellmark/jobs/finished_job_step.h"

namespace ormel {

// Step 6: the outcome of the high-risk op under way.
void high_risk_outcome_step(const CallCtx& ctx, ModState& state, Notices& notices);
// Step 8: the manager meeting ride.
void meeting_ride_step(const CallCtx& ctx, ModState& state);
// Steps 9 to 11: the owned yacht and jet.
void owned_yacht_step(const CallCtx& ctx, ModState& state);
void owned_jet_step(const CallCtx& ctx, ModState& state);
// Steps 19 to 21.
void crew_looks_step(const CallCtx& ctx, ModState& state);

} // namespace ormel
