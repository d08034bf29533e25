/*
 * Chooses passenger seats by walking a fixed order of preference and asking the game about the
 * seats in turn. The usable seat count is read once per choice and bounds the walk, so a seat
 * beyond it is not even queried. Nothing is reserved here: an answer holds only while the seat
 * stays free.
 */
#include "vellmark/vehicles/seat_pickers.h"

#include <initializer_list>

#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/vehicles/usable_seats.h"

namespace ormel {

namespace {

constexpr std::initializer_list<u8> kBossOrder = {1, 2, 0, 3, 4, 5};
constexpr std::initializer_list<u8> kPartnerOrder = {2, 1, 0, 3, 4, 5};

// A failed query counts as a taken seat.
bool free_seat(const Vehicle& vehicle, u8 seat) {
    Result<bool> free = is_seat_free(vehicle, Seat::passenger(seat));
    return free.is_ok() && free.value();
}

std::optional<u8> first_free(const Vehicle& vehicle, u32 usable, std::initializer_list<u8> order,
                             std::optional<u8> other = std::nullopt) {
    for (u8 seat : order)
        if (seat < usable && seat != other && free_seat(vehicle, seat))
            return seat;
    return std::nullopt;
}

} // namespace

std::optional<u8> free_seat_for_boss(const Vehicle& vehicle, std::string_view name) {
    return first_free(vehicle, usable_seat_count(vehicle), name == "Sea helicopter" ? kBossOrder : kPartnerOrder);
}

std::optional<RideSeats> pick_ride_seats(const Vehicle& vehicle) {
    const u32 usable = usable_seat_count(vehicle);
    if (usable == 0)
        return std::nullopt;
    if (usable == 1) {
        if (!free_seat(vehicle, 0))
            return std::nullopt;
        return RideSeats{0, std::nullopt};
    }
    const std::optional<u8> boss = first_free(vehicle, usable, kBossOrder);
    if (!boss)
        return std::nullopt;
    // With seats 0 to 2 free, the boss gets 1 and the partner 2. With only 2 free, the boss takes
    // it and the ride goes ahead without a partner seat.
    return RideSeats{*boss, first_free(vehicle, usable, kPartnerOrder, boss)};
}

std::string_view partner_name(const Ped& partner) {
    return entity_model(partner) == std::optional<u64>(kBossModelMale) ? "Jason" : "Lucia";
}

} // namespace ormel
