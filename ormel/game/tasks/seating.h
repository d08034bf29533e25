// Putting peds into vehicle seats. A vehicle's seats are not usable until the game
// has set them up, so seating the player in a vehicle just created is queued and
// finished by the tick (or given up after five seconds).
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/seat.h"

namespace ormel {

class ModCell;
struct ModContext;

// A queued seating of the player; at most one per ped.
struct PendingSeat {
    u64 ped = 0;     // object address
    u64 vehicle = 0; // object address
    u64 queued_at = 0;
    u32 ped_handle = 0; // pool handles
    u32 vehicle_handle = 0;
    u32 game_seat = 0; // direct seat number: 0, the driver, for every entry made here
};

inline constexpr u64 kPendingSeatPatienceMs = 5000;
// A vehicle younger than this (or whose set-up is not done) is not seated yet.
inline constexpr u64 kSeatAfterCreationMs = 1500;

// The game has set the vehicle's seats up (false for a stale vehicle).
bool vehicle_seating_ready(const Vehicle& vehicle);

enum class SeatAnswer : u8 { Seated = 0, Refused = 1, NotSeated = 2 };
// One direct seating with the game's seat number; no reference checks.
SeatAnswer seat_ped_direct(const Ped& ped, const Vehicle& vehicle, u32 game_seat);

// At once: EntityGone, InvalidArgument "the vehicle has no such seat", or Refused
// "the ped can't be seated".
Status seat_ped(const Ped& ped, const Vehicle& vehicle, std::optional<u8> passenger);

// Seats the player as the vehicle's driver now when the vehicle is ready, else queues it.
// No such vehicle: nothing to do. NotInGame without a player.
Status seat_player_as_driver(ModCell& context, u64 now, const Handle& vehicle);

// Frame upkeep: one try of each queued seating, in order.
void drain_pending_seats(ModContext& context, u64 now);

// The vehicle and seat a ped sits in; none when it sits in no vehicle, or in a seat
// the occupant commands do not reach.
struct SeatedIn {
    Vehicle vehicle;
    Seat seat;
};
Result<std::optional<SeatedIn>> ped_vehicle_seat(const Ped& ped);

} // namespace ormel
