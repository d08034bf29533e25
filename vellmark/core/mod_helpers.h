// Small operations many parts of the mod share: the Ops Log, the distance to a job's
// target, the fallen veterans and copying a soldier.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

// The text becomes the newest line; lines beyond the 30 newest are dropped.
void ops_log_push(ModState& state, std::string_view text);

// Whole metres from the player to a district's centre (1 to 5) or to the waypoint (0 and
// any other number); 2000 when either end is unknown.
u32 target_distance_m(const ModState& state, u8 target);
inline constexpr u32 kUnknownDistanceM = 2000;

// Elite soldiers and those with 3 jobs or more join the end of the fallen list; the
// oldest name goes when it then holds more than 6.
void add_fallen_veteran(ModState& state, std::string_view name, bool elite, u32 jobs);

std::optional<Soldier> clone_soldier(const Soldier* soldier);

// The ped joins the player's relationship group, which also becomes the group it falls
// back to once it has a script handle. Errors of either step are passed on; NotFound
// when this build has no command for the second.
Status join_player_group(ModCell& context, const Ped& ped);

// Whether the ped is a person and not an animal: false without a script handle, true
// in a build without the query.
bool ped_query_is_human(ModCell& context, const Ped& ped);

// Still the object it was made for, not dying or dead, and at least 1 health.
bool entity_alive(const Entity& entity);

// A marker on the map that follows the crew member, in the gang's colour and with his
// name; none while crew markers are off or when the game makes no blip.
std::optional<u32> add_crew_marker(ModCell& context, bool markers_on, u8 gang_colour, const Ped& ped,
                                   std::string_view name);

// The player himself (by the handle given) or one of the two playable characters.
bool is_boss_or_partner(const Entity& entity, const std::optional<Handle>& player_handle);

// The peds the mod placed, leads or took in: the followers, the led job's crew and
// enemies, the called vehicles' drivers, the meeting's people, the civilians recruited
// this run and the managers' peds. Every scan passes them by.
std::vector<Handle> peds_held_by_mod(const ModState& state);
bool ped_held_by_mod(const ModState& state, const Handle& ped);

} // namespace ormel
