// Step 2 of the mod tick: a finished squad job resolved, paid, told and saved.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Step 2, under two borrows of its own: at most one finished squad job resolved and paid.
void finished_job_step(const CallCtx& ctx, ModStateCell& state);

} // namespace ormel
