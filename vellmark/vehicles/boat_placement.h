// Where a called boat starts and which way it goes: a start out on the water with water
// all the way to the boss's shore, whether a leg is clear, and the next point of a
// route around land.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// Rings of 60, 50, 70, 45, 80 and 35 m around the delivery point: the first open-water
// point (1.2 m deep) with water all the way to the delivery point, at surface + 0.4.
// None (logged with the open-water points seen) when no run is clear.
std::optional<Vec3> boat_water_run(const Vec3& delivery);

// Water all the way, and no obstacle on the line 0.5 m above the higher end, probed in
// pieces of up to 100 m (the boat itself ignored).
bool boat_leg_clear(const Vec3& from, const Vec3& to, const Vehicle& boat);

// The next point of a boat's route: the goal when the leg to it is clear (normal mode),
// else the candidate of rings 80, 140, 220 and 320 m (24 headings each) nearest the goal
// whose leg is clear. Normal mode takes only candidates at least 15 m nearer the goal
// than the boat; avoid mode skips candidates within 0.7 rad of `avoided_heading`.
std::optional<Vec3> boat_route_step(const Vec3& from, const Vec3& goal, const Vehicle& boat, bool avoid_mode,
                                    float avoided_heading);

} // namespace ormel
