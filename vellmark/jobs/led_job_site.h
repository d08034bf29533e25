// What a led job leaves on site, and the names and blips its set-up and its fight share.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

// Answers the soldier ids found dead. The placed guards go and their group is no longer
// hostile; with `unload`, the live crew is deleted too and the model requests a led job's
// set-up or squad still holds are given back.
std::vector<u32> clear_led_job_site(const CallCtx& ctx, ModState& state, LedJob& job, bool unload);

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
