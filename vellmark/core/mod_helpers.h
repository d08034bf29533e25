// Small operations many parts of the mod share: the Ops Log, the distance to a job's
// target, the fallen veterans and copying a soldier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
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

} // namespace ormel
