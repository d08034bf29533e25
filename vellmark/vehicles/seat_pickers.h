// Which passenger seats of a gang vehicle the boss and his partner take, and the
// partner's name. Seats are passenger indices; only those below the vehicle's usable
// seat count are ever chosen, and only free ones.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// The first free seat in the order 1, 2, 0, 3, 4, 5 for the name "Sea helicopter",
// else 2, 1, 0, 3, 4, 5.
std::optional<u8> free_seat_for_boss(const Vehicle& vehicle, std::string_view name);

struct RideSeats {
    u8 boss = 0;
    std::optional<u8> partner;

    bool operator==(const RideSeats&) const = default;
};
// The seats for a ride: with one usable seat, seat 0 for the boss when free; otherwise
// the boss the first free of 1, 2, 0, 3, 4, 5 and the partner the first other free of
// 2, 1, 0, 3, 4, 5. None without a seat for the boss.
std::optional<RideSeats> pick_ride_seats(const Vehicle& vehicle);

// "Jason" for his model, "Lucia" for anyone else (also a ped that is gone).
std::string_view partner_name(const Ped& partner);

} // namespace ormel
