// A dispatched job under way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/game/world/blips.h" // MapPoint

namespace ormel {

// Job kinds: Gang Base Raid, Jewelry Heist, Armored Convoy Hit, VIP Ransom Op.
inline constexpr u8 kJobKinds = 4;
inline constexpr u8 kJobKindVipRansom = 3;

struct ActiveOp {
    std::string target;         // label
    std::vector<u32> crew;      // soldier ids
    std::optional<u32> manager; // id of the dispatching manager
    std::optional<u32> blip;    // the job's map marker; never stored
    u64 start_min = 0;
    u64 end_min = 0;
    std::optional<MapPoint> target_pos;
    u32 distance_m = 0;
    bool led = false;
    u8 lethality = 1;
    u8 kind = 0;
    u8 fence = 1;       // fence choice for the job's loot kind
    u8 manager_cut = 0; // percent, 0 without a manager

    bool operator==(const ActiveOp&) const = default;
};

} // namespace ormel
