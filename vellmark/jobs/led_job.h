// The job the boss leads on site, between its two halves: the set-up when the boss
// arrives at a waiting led job, and the fight once the site is set up.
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

// One run of the fight; the job goes back into the state while it goes on.
void led_job_fight(const CallCtx& ctx, ModState& state, const LedBoss& boss, LedJob job, Notices& notices);

// The soldiers' names by id ("Crew" for an id not in the roster), each with its value.
template <typename V>
struct NamedValue {
    std::string name;
    V value;
};
std::vector<NamedValue<Handle>> crew_names_for_ids(std::span<const Soldier> roster, std::span<const CrewPed> crew);

// The led op by its start minute and first crew id; null when it is gone.
ActiveOp* led_op_of(ModState& state, u64 start_min, u32 first_crew_id);

// The red blip of an enemy; none when the game makes none.
std::optional<u32> add_enemy_blip(ModCell& context, const Ped& ped);

} // namespace ormel
