/*
 * Seats peds directly through the game's seat command, either at once or by way of a queue in the
 * mod's context. seat_player_as_driver seats the player straight away when the vehicle is ready
 * and otherwise queues an entry, which drain_pending_seats retries on later frames through
 * seat_player_step. Both routes wait for the set-up list filled by vehicle creation and for the
 * game's seat manager, then go through seat_ped_direct. Queue entries hold raw object addresses
 * with pool handles, so both are checked again before an entry is used.
 */
#include "ormel/game/tasks/seating.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/vehicles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using IdAnswerFn = u64(ORMEL_MSABI*)(u32 id);
using VehicleSeatUsableFn = bool(ORMEL_MSABI*)(u64 vehicle, u32 seat);
using PedCanUseSeatFn = bool(ORMEL_MSABI*)(u64 ped, u64 vehicle, u32 seat);
using SeatPedFn = void(ORMEL_MSABI*)(u64 ped, u64 vehicle, u32 zero, u32 seat);

u32 id_of(u64 object) { return game_read<u32>(object + gb::kObjectIdField); }

// The seat manager is read through, so a missing one is any answer that fails the check.
bool seat_manager_ready(u32 vehicle_id) {
    const u64 manager = game_function<IdAnswerFn>(gb::kFnSeatManagerOfId)(vehicle_id);
    return game_address_ok(manager) &&
           (game_read<u8>(manager + gb::kSeatManagerFlagsField) & gb::kSeatManagerBusyBit) == 0;
}

// A clock behind the start counts as zero elapsed, which keeps a young vehicle waiting and a
// queued entry within its patience.
u64 elapsed(u64 now, u64 since) { return now > since ? now - since : 0; }

// The vehicle's set-up is still under way: not done, or done less than 1500 ms after creation.
bool setup_pending(const ModContext& context, u64 vehicle, u32 handle, u64 now) {
    // A vehicle with no entry here is not held back. Address and handle must both match, so an
    // entry does not apply to another object at the same address. A finished vehicle created at
    // 10000 is pending up to 11499 and free from 11500.
    for (const VehicleSetup& s : context.vehicle_setups)
        if (s.vehicle == vehicle && s.handle == handle && (!s.done || elapsed(now, s.created_at) < kSeatAfterCreationMs))
            return true;
    return false;
}

// The address may hold a different ped by the time the entry is tried; comparing the pool handle
// tells the two apart.
std::optional<Ped> live_ped(u64 object, u32 handle) {
    auto p = Ped::of_object(object);
    return p && p->handle() == handle ? p : std::nullopt;
}

std::optional<Vehicle> live_vehicle(u64 object, u32 handle) {
    auto v = Vehicle::of_object(object);
    return v && v->handle() == handle ? v : std::nullopt;
}

// Keep the entry for the next frame?
bool seat_player_step(const ModContext& context, const PendingSeat& entry, u64 now) {
    const auto ped = live_ped(entry.ped, entry.ped_handle);
    const auto vehicle = live_vehicle(entry.vehicle, entry.vehicle_handle);
    // If either one is gone, the entry is dropped without a log line, as there is nobody to seat
    // or nothing to seat them in.
    if (!ped || !vehicle)
        return false;
    // This reason stands when the vehicle was not ready on the last try; a refusal below replaces
    // it, so the log names what blocked that try.
    const char* reason = "vehicle never finished setup for seating";
    if (vehicle_seating_ready(*vehicle) && !setup_pending(context, entry.vehicle, entry.vehicle_handle, now)) {
        switch (seat_ped_direct(*ped, *vehicle, entry.game_seat)) {
        case SeatAnswer::Seated: return false;
        // Here the seat command has already run, so the entry is dropped at once; a refusal comes
        // before the command and can be retried.
        case SeatAnswer::NotSeated:
            log_line("the player can't be seated: the game's seat command did not seat them");
            return false;
        case SeatAnswer::Refused: reason = "the player can't be seated: the game refused the seat"; break;
        }
    }
    // Patience is tested after the try, so an overdue entry still gets one attempt. Queued at
    // 20000 and refused, it stays at 24999 and is logged and dropped at 25000.
    if (elapsed(now, entry.queued_at) < kPendingSeatPatienceMs)
        return true;
    log_line(reason);
    return false;
}

} // namespace

bool vehicle_seating_ready(const Vehicle& vehicle) {
    // This must come first, because the id is read straight from the object's memory.
    if (check_reference(vehicle).is_error())
        return false;
    const u32 id = id_of(vehicle.object());
    return game_function<IdAnswerFn>(gb::kFnVehicleHasSeats)(id) != 0 && seat_manager_ready(id);
}

// Refused means that a check failed and the seat command was not sent; NotSeated means it was sent
// and the ped's vehicle afterwards is not this one. Both objects are read directly, so callers
// check the references beforehand.
SeatAnswer seat_ped_direct(const Ped& ped, const Vehicle& vehicle, u32 game_seat) {
    if (!seat_manager_ready(id_of(vehicle.object())))
        return SeatAnswer::Refused;
    const u32 ped_id = id_of(ped.object());
    const u64 record = game_function<IdAnswerFn>(gb::kFnPedRecordOfId)(ped_id);
    // A ped without a readable record is let through; a record showing a seat change under way
    // refuses the seating.
    if (game_address_ok(record) && game_read<u32>(record + gb::kPedRecordSeatChangeField) != gb::kNoSeatChange)
        return SeatAnswer::Refused;
    // The game's answer for the ped picks the test: one looks at the vehicle and seat alone, the
    // other takes the ped into account as well.
    const bool usable = game_function<IdAnswerFn>(gb::kFnPedSeatsByVehicle)(ped_id) != 0
                            ? game_function<VehicleSeatUsableFn>(gb::kFnVehicleSeatUsable)(vehicle.object(), game_seat)
                            : game_function<PedCanUseSeatFn>(gb::kFnPedCanUseSeat)(ped.object(), vehicle.object(),
                                                                                   game_seat);
    if (!usable)
        return SeatAnswer::Refused;
    game_function<SeatPedFn>(gb::kFnSeatPed)(ped.object(), vehicle.object(), 0, game_seat);
    const auto now_in = ped_vehicle(ped);
    return now_in.is_ok() && now_in.value() == vehicle ? SeatAnswer::Seated : SeatAnswer::NotSeated;
}

Status seat_ped(const Ped& ped, const Vehicle& vehicle, std::optional<u8> passenger) {
    TRY(check_reference(ped));
    TRY(check_reference(vehicle));
    Seat seat = Seat::driver();
    if (passenger) {
        const u32 seats = TRY(vehicle_passenger_seats(vehicle));
        // Passenger numbers start at 0, so a vehicle with three passenger seats accepts 0 to 2.
        if (*passenger >= seats)
            return Error::invalid_argument("the vehicle has no such seat");
        seat = Seat::passenger(*passenger);
    }
    if (seat_ped_direct(ped, vehicle, direct_seat_number(seat)) != SeatAnswer::Seated)
        return Error::refused("the ped can't be seated");
    return {};
}

Status seat_player_as_driver(ModCell& context, u64 now, const Handle& vehicle_handle) {
    const auto vehicle = vehicle_from_handle(vehicle_handle);
    if (!vehicle)
        return {};
    const auto player = player_ped();
    if (!player)
        return Error::not_in_game();
    // Sitting in this vehicle already counts as success, whichever seat the player has.
    if (TRY(ped_vehicle(*player)) == vehicle)
        return {};
    TRY(check_reference(*player));
    TRY(check_reference(*vehicle));

    auto ctx = context.borrow();
    if (!setup_pending(*ctx, vehicle->object(), vehicle->handle(), now) && vehicle_seating_ready(*vehicle)) {
        // Once the vehicle is ready, a failed seating is reported to the caller and not queued.
        if (seat_ped_direct(*player, *vehicle, gb::kDirectDriverSeat) != SeatAnswer::Seated)
            return Error::refused("the player can't be seated");
        return {};
    }
    std::vector<PendingSeat>& queue = ctx->pending_seats;
    // A new request replaces the player's earlier one, so the latest vehicle wins and the five
    // seconds start again. After an erase the next entry slides into index i, so i stays put.
    for (usize i = 0; i < queue.size();) {
        if (queue[i].ped == player->object())
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    queue.push_back(
        {player->object(), vehicle->object(), now, player->handle(), vehicle->handle(), gb::kDirectDriverSeat});
    return {};
}

void drain_pending_seats(ModContext& context, u64 now) {
    if (context.pending_seats.empty())
        return;
    std::vector<PendingSeat> tried;
    // The list is emptied before the tries so that entries added meanwhile cannot disturb the
    // loop.
    tried.swap(context.pending_seats);
    std::vector<PendingSeat> kept;
    for (const PendingSeat& entry : tried)
        if (seat_player_step(context, entry, now))
            kept.push_back(entry);
    // Seatings queued while the list was out come after the kept ones.
    for (const PendingSeat& entry : context.pending_seats)
        kept.push_back(entry);
    context.pending_seats.swap(kept);
}

Result<std::optional<SeatedIn>> ped_vehicle_seat(const Ped& ped) {
    const auto vehicle = TRY(ped_vehicle(ped));
    if (!vehicle)
        return std::optional<SeatedIn>();
    // An empty result also covers a ped whose vehicle is known but who is not among its listed
    // occupants.
    for (const auto& [seat, occupant] : TRY(vehicle_occupants(*vehicle)))
        if (occupant == ped)
            return std::optional<SeatedIn>(SeatedIn{*vehicle, seat});
    return std::optional<SeatedIn>();
}

} // namespace ormel
