// The steps of the mod tick that other features of the mod core bring: each is called
// in its place and under its group's borrow, and does nothing until its feature lands.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Step 2, under two borrows of its own: at most one finished squad job resolved and paid.
void finished_job_step(const CallCtx& ctx, ModStateCell& state);
// Step 6: the outcome of the high-risk op under way.
void high_risk_outcome_step(const CallCtx& ctx, ModState& state, Notices& notices);
// Step 8: the manager meeting ride.
void meeting_ride_step(const CallCtx& ctx, ModState& state);
// Steps 9 to 11: the owned yacht and jet.
void owned_yacht_step(const CallCtx& ctx, ModState& state);
void owned_jet_step(const CallCtx& ctx, ModState& state);
// Steps 12 to 14: morale per game day, the request's expiry, the family fund's bill.
void morale_drift_step(const CallCtx& ctx, ModState& state);
void request_expiry_step(const CallCtx& ctx, ModState& state, Notices& notices);
void family_fund_step(const CallCtx& ctx, ModState& state, Notices& notices);
// Step 15: gang hangouts near the boss; its notice is shown after the borrow.
void hangout_scan_step(const CallCtx& ctx, ModState& state, Notices& notices);
// Steps 16 and 17.
void managers_step(const CallCtx& ctx, ModState& state, Notices& notices);
void manager_lines_step(const CallCtx& ctx, ModState& state, Notices& notices);
// Steps 19 to 21.
void crew_looks_step(const CallCtx& ctx, ModState& state);
void companion_groups_step(const CallCtx& ctx, ModState& state);
void digest_step(const CallCtx& ctx, ModState& state, Notices& notices);

} // namespace ormel
