// The player's squad dispatch in the game.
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

// The player's dispatch on the state's plan (squad job dispatch). Borrows the state itself
// and shows its own texts.
void dispatch_squad(const CallCtx& ctx, const SharedModState& state);

} // namespace ormel
