// The job the boss leads on site, between its two halves: the set-up when the boss
// arrives at a waiting led job (here), and the fight once the site is set up
// (led_job_fight.h); what both leave on site is led_job_site.h.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

struct LedBoss {
    Ped ped;
    Vec3 at;
    bool alive = false;
};

// The boss near a waiting led job: the site set up and the job stored, or another try
// next tick, or after the window the job left to the crew.
void led_job_setup(const CallCtx& ctx, ModState& state, const LedBoss& boss, Notices& notices);


} // namespace ormel
