/*
 * Runs keep_crew_looks as a tick step, passing context and state through.
 */
#include "vellmark/crew/crew_looks.h"
#include "vellmark/tick/tick_steps.h"

namespace ormel {

void crew_looks_step(const CallCtx& ctx, ModState& state) { keep_crew_looks(ctx, state); }

} // namespace ormel
