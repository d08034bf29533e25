// The menus', the phone's and the test script's way into the high-risk preps and launch.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/jobs/finished_job.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The high-risk preps and launch (vellmark/high_risk/): each borrows the state itself, saves
// what it changed and shows its outcome as one notification once the borrow is released;
// a refusal is answered as Refused with the text shown.
Status buy_heist_prep(const CallCtx& ctx, ModStateCell& state, HighRiskOp op, u64 prep);
Status train_elite_unit(const CallCtx& ctx, ModStateCell& state, HighRiskOp op);
Status stage_approach_vehicle(const CallCtx& ctx, ModStateCell& state, u64 approach);
Status launch_high_risk_op(const CallCtx& ctx, ModStateCell& state, HighRiskOp op);

} // namespace ormel
