// Reading and changing vehicles: seats and occupants, doors, engine, paint, damage
// and repair, and the list of all vehicles.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/seat.h"

namespace ormel {

// Seat numbers towards the game: script commands take -1 for the driver and n for
// passenger n; the direct seat functions 0 for the driver and n + 1.
i32 command_seat_number(const Seat& seat);
u32 direct_seat_number(const Seat& seat);

// Negative answers give 0.
Result<u32> vehicle_passenger_seats(const Vehicle& vehicle);
Result<u32> vehicle_door_count(const Vehicle& vehicle);
// The game's seat-layout value of the vehicle, as it answers it.
Result<i32> vehicle_seat_layout(const Vehicle& vehicle);
Result<u32> vehicle_door_value(const Vehicle& vehicle, u8 door);
Result<bool> is_seat_free(const Vehicle& vehicle, const Seat& seat);
// None for an empty seat, or one whose occupant is not a live ped.
Result<std::optional<Ped>> seat_occupant(const Vehicle& vehicle, const Seat& seat);
// The driver's seat, then passengers 0 up to the smaller of the seat count and 15, minus one.
Result<std::vector<std::pair<Seat, Ped>>> vehicle_occupants(const Vehicle& vehicle);
Status set_vehicle_engine(const Vehicle& vehicle, bool on);
Status set_vehicle_paint_rgb(const Vehicle& vehicle, u8 r, u8 g, u8 b);
Result<u32> script_health(const Entity& entity);

// Every live vehicle, in pool order.
std::vector<Vehicle> all_vehicles();

struct PaintRgb {
    u8 r = 0, g = 0, b = 0;
    bool operator==(const PaintRgb&) const = default;
};
// NotFound when the vehicle has no readable paint record.
Result<PaintRgb> vehicle_paint_rgb(const Vehicle& vehicle);
// A paint channel of the game (0 to 1) as a byte; NaN reads as 0.
u8 paint_channel_byte(float value);

// Refused "the vehicle has no damage state" without a damage record.
Status set_vehicle_damage_flags(const Vehicle& vehicle);
// Repairs the vehicle, its parts and its paint.
Status restore_vehicle(const Vehicle& vehicle);

} // namespace ormel
