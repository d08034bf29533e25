/*
 * Turns the game's passenger seat count into the number the mod may fill.
 */
#include "vellmark/vehicles/usable_seats.h"

#include "ormel/game/entities/vehicles.h"

namespace ormel {

u32 usable_seat_count(const Vehicle& vehicle) {
    Result<u32> seats = vehicle_passenger_seats(vehicle);
    const u32 n = seats.is_ok() ? seats.value() : 0;
    Result<i32> layout = vehicle_seat_layout(vehicle);
    if (layout.is_error())
        return n;
    const i32 r = layout.value() < 0 ? 0 : layout.value();
    if (n <= 7 && r >= 4) {
        Result<u32> doors = vehicle_door_count(vehicle);
        // An unreadable door count falls to the cap of 1. Four seats become 3 with six doors, 1
        // with four.
        const u32 cap = doors.is_ok() && doors.value() >= 6 ? 3 : 1;
        return n < cap ? n : cap;
    }
    return n;
}

} // namespace ormel
