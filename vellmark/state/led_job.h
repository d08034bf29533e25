// The job the boss leads on site.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

struct CrewPed {
    u32 soldier_id = 0;
    Handle ped;

    bool operator==(const CrewPed&) const = default;
};

struct KnownHealth {
    u32 known = 0; // 1 once a value was read
    u32 value = 0;

    bool operator==(const KnownHealth&) const = default;
};

struct LedJob {
    std::vector<Handle> enemies; // the base's gang members or the placed guards
    std::vector<u32> enemy_blips;
    std::vector<CrewPed> crew; // the soldiers fighting with the boss
    KnownHealth boss_health;   // at the previous tick
    u64 op_start_min = 0;      // with op_first_crew_id: the job under way being led
    u32 op_first_crew_id = 0;
    u64 setup_ms = 0;
    Vec3 site;
    i32 enemy_health = -1; // summed over the live enemies; -1 until read
    bool real = false;     // the base's own gang, not placed guards
    bool engaged = false;
    std::optional<u32> guard_group; // the placed guards' group, made hostile to the player's
};

} // namespace ormel
