// Small operations the rides share: has a vehicle arrived, is there trouble around a
// waiting one, where to drop the boss off, sending a driver away, counting and
// checking seats and moving the partner to the back. Removing a called vehicle and
// the debug test drive are declared with the mod core's vehicle services.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

enum class Arrival : u8 { Arrived = 0, Moving = 1, NoProgress = 2 };

// Arrived within 18 m of the goal horizontally and 4 m of its height; no progress while
// the goal is still within 5 m horizontally and 3 m in height of the reference; else
// moving. A horizontal distance that is not a finite positive number counts as within.
Arrival classify_arrival(const Vec3& position, const Vec3& reference, const Vec3& goal);

// "wanted" when the boss is wanted and within 150 m of the vehicle; "a fight" when
// someone within 35 m of it fights the boss or the driver, or two or more fight;
// none otherwise (also when the vehicle's position cannot be read).
std::optional<std::string_view> trouble_near_vehicle(ModCell& context, const Ped& boss, const Vec3& boss_position,
                                                     const Vehicle& vehicle, const Ped& driver);

struct DropOff {
    Vec3 position;
    float heading = 0; // radians

    bool operator==(const DropOff&) const = default;
};
// A place to stop by the point: 7 m behind a parked vehicle 20 to 60 m away (the
// nearest such spot), else the first flat dry spot of rings of 18, 25, 32 and 12 m,
// facing the point; at ground + 0.5.
std::optional<DropOff> drop_off_point_near(const Vec3& point);

// The driver leaves the boss behind: 900 m straight away from (boss_x, boss_y), by
// boat, by air (landing there) or by road.
void drive_away_from_boss(ModCell& context, const Ped& driver, const Vehicle& vehicle, VehicleClass vehicle_class,
                          float boss_x, float boss_y);

// Whether the partner has room: a free usable passenger seat with the boss aboard,
// two without him.
bool room_for_partner(const Vehicle& vehicle, bool boss_aboard);

// In a car of three usable seats or more, a partner in the front passenger seat moves
// to a free back seat (2, then 1).
void seat_partner(const Ped& partner, const Vehicle& vehicle, VehicleClass vehicle_class, std::string_view name);

// The occupied passenger seats; 0 when the game cannot say.
u64 passenger_count(const Vehicle& vehicle);

} // namespace ormel
