// Steps 16 and 17 of the mod tick: the managers' own jobs and recruits, and their lines by the boss.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Steps 16 and 17.
void managers_step(const CallCtx& ctx, ModState& state, Notices& notices);
void manager_lines_step(const CallCtx& ctx, ModState& state, Notices& notices);

} // namespace ormel
