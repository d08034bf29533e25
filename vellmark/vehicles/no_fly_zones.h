// Restricted air zones and the detour a helicopter leg takes around them.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

struct NoFlyZone {
    std::string_view name;
    float x = 0;
    float y = 0;
    float radius = 0; // metres
};

// The zones of the map, in this order; the airport is two overlapping circles.
inline constexpr NoFlyZone kNoFlyZones[] = {
    {"Leonida State Prison", -5155, 1690, 560},
    {"Mile Zero Air Station", -7005, -6550, 720},
    {"Vice City International Airport", -2860, -320, 880},
    {"Vice City International Airport", -2560, -780, 750},
};

struct Detour {
    std::vector<Vec3> points; // in flying order, at most 6, at the goal's height
    std::string_view zone;    // the first zone the leg ran into
};

inline constexpr u32 kMaxDetourPoints = 6;

// Points to fly through so that the leg from `start` to `goal` keeps out of the zones
// (a zone holding the goal is no obstacle); none when the leg is clear, shorter than
// 40 m, or the boss's wanted level is above 2 (no time for detours then).
std::optional<Detour> route_around_no_fly_zones(const Vec3& start, const Vec3& goal, u32 wanted_level,
                                                std::span<const NoFlyZone> zones = kNoFlyZones);

} // namespace ormel
