// Where a gang car starts, where one that drove off is put back on the road ahead, and
// the point of its next leg toward a goal far away.
#pragma once

#include <optional>
#include <span>
#include <utility>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/seat.h"

namespace ormel {

struct StartPoint {
    Vec3 position;
    float heading = 0; // radians

    bool operator==(const StartPoint&) const = default;
};

// A road node 45 to 110 m from the boss (rings of 70, 60, 80, 55, 90 m, the headings
// starting at seed mod 16), within 25 m of his height and not flooded; one that faces
// the boss first, else the first found, turned toward him. Without one: 9 m behind the
// world vehicle whose distance is nearest 70 m (50 to 110 m out, within 20 m of his
// height, not the one he sits in), else 75 m out at the seed's heading; both facing him.
StartPoint car_start_point(ModCell& context, const Vec3& boss, u64 seed);

struct SeatedPassenger {
    Seat seat;
    Ped ped;
};

// Puts a car that drove away back on a road node 25 to 65 m from `target` (rings of 45,
// 38, 55, 30 m), or at the drop-off point there, facing it: stopped, on its wheels, the
// engine on, its driver and passengers seated again, and the driver sent to the target.
// None when there is no such place; nothing moves then.
std::optional<Vec3> reposition_on_road_ahead(ModCell& context, const Vehicle& vehicle, const Ped& driver,
                                             std::span<const SeatedPassenger> passengers, const Vec3& target, u64 seed);

// The point of the next car leg from `from` toward `goal`: the major-road node by the
// goal when it is within 450 m; else the node that brings the car nearest the goal of
// a fan of points ahead; else a point up to 300 m straight toward the goal.
Vec3 drive_target(ModCell& context, const Vec3& from, const Vec3& goal);

} // namespace ormel
