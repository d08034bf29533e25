// Where a called helicopter starts and where it may set down: the start in the air, the
// landing-spot search with its eleven tests, open water for the sea helicopter, the
// searches around the boss and around a waypoint, and the re-check of a chosen spot.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// 140 m from the target at the heading mix(seed) mod 628 / 100, at the higher of the
// target's height and the terrain there (not below 0), plus 65 m.
Vec3 heli_spawn_point(const Vec3& target, u64 seed);

// Why points were turned down, one counter per test in test order.
enum class LandingTest : u8 { Unloaded, Dz, Water, Uneven, Ped, Prop, Traffic, Road, NearRoad, Sky, Rotor, Count };
using LandingRejections = std::array<u16, static_cast<usize>(LandingTest::Count)>;

struct LandingSearch {
    std::span<const float> radii;
    float tolerance_m = 0; // how far the ground may lie from the centre's height
    bool elevated = false; // a point high above the ground around counts as elevated
    std::optional<Vehicle> ignore;
};
// The first ring point that passes every test, at ground + 0.6. None, logged with the
// rejection counts, when no point does; `rejections` (when given) receives them.
std::optional<Vec3> heli_landing_search(ModCell& context, const Vec3& centre, const LandingSearch& search,
                                        LandingRejections* rejections = nullptr);

// The first ring point over water deeper than 1.2 m, off roads, clear of traffic within
// 22 m, of anything up to 60 m above and of the rotor's sweep, at surface + 0.5.
std::optional<Vec3> sea_sparrow_water_spot(ModCell& context, float x, float y, std::span<const float> radii,
                                           const std::optional<Vehicle>& ignore);

// The spot for a helicopter coming to the boss: open water first in sea mode, then the
// structure he stands on when he is up on one, then the ground around him.
std::optional<Vec3> landing_spot_for_boss(ModCell& context, const Vec3& boss, bool sea_mode);

// The spot for a helicopter setting down at a point (the waypoint, or here when pulling
// over): open water first in sea mode, then the ground or the structure at the point.
std::optional<Vec3> heli_landing_near_waypoint(ModCell& context, const Vec3& point, const std::optional<Vehicle>& ignore,
                                               bool sea_mode);

// Nothing from 1 m to 60 m above the spot, nor in the rotor's sweep at 2 and 5 m.
bool landing_spot_still_clear(const Vec3& spot, const std::optional<Vehicle>& ignore);

} // namespace ormel
