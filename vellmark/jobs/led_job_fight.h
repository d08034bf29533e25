// The fight of a led job, once a tick, once its site is set up.
#pragma once

#include "ormel/context.h"
#include "vellmark/jobs/led_job.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

// One run of the fight; the job goes back into the state while it goes on.
void led_job_fight(const CallCtx& ctx, ModState& state, const LedBoss& boss, LedJob job, Notices& notices);

} // namespace ormel
