// The crew's upkeep steps of the mod tick: morale per game day, the unanswered request, the
// family fund's bill, the companions' groups and the digest.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Steps 12 to 14: morale per game day, the request's expiry, the family fund's bill.
void morale_drift_step(const CallCtx& ctx, ModState& state);
void request_expiry_step(const CallCtx& ctx, ModState& state, Notices& notices);
void family_fund_step(const CallCtx& ctx, ModState& state, Notices& notices);
void companion_groups_step(const CallCtx& ctx, ModState& state);
void digest_step(const CallCtx& ctx, ModState& state, Notices& notices);

} // namespace ormel
