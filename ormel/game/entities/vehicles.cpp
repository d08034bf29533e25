/*
 * Reads and changes vehicles by two routes. Seats, doors, the engine and setting the paint go
 * through script commands: vehicle_command gets the script handle, pushes it first and lets the
 * caller add its own words. Reading the paint, setting damage flags and repairing work on the raw
 * object address instead, so those functions check the reference first and test record addresses
 * before using them.
 */
#include "ormel/game/entities/vehicles.h"

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PaintRecordFn = u64(ORMEL_MSABI*)(u64 drawable);
using DamageRecordFn = u64(ORMEL_MSABI*)(u64 host, u64 vehicle);
using ObjectFn = void(ORMEL_MSABI*)(u64 object);
using RecordOfIdFn = u64(ORMEL_MSABI*)(u32 id);
using RestorePaintFn = void(ORMEL_MSABI*)(u64 paint, float dirt, u32 zero);

// One result of a command on the vehicle's handle and the words `fill` adds.
template <typename Fill>
Result<CommandResults> vehicle_command(const Vehicle& vehicle, u64 command, u32 results, Fill fill) {
    const Handle handle = TRY(script_handle(vehicle));
    CommandArgs args;
    args.push(handle);
    fill(args);
    return call_command_at(command, args, results);
}

// Keeps a negative answer from turning into a huge unsigned count: -1 becomes 0, not 4294967295.
u32 count_of(const CommandResults& r) {
    const i32 v = r.i32_at(0);
    return v < 0 ? 0 : static_cast<u32>(v);
}

// The paint record of a vehicle, 0 when any address on the way is missing.
u64 paint_record_of(u64 vehicle) {
    const u64 drawable = game_read<u64>(vehicle + gb::kEntityDrawableField);
    if (!game_address_ok(drawable))
        return 0;
    const u64 paint = game_function<PaintRecordFn>(gb::kFnPaintRecordOfDrawable)(drawable);
    return game_address_ok(paint) ? paint : 0;
}

} // namespace

i32 command_seat_number(const Seat& seat) { return seat.is_driver() ? gb::kCommandDriverSeat : i32{seat.index}; }

// The sum is made in 32 bits, so passenger 255 gives 256 and does not wrap round to 0.
u32 direct_seat_number(const Seat& seat) { return seat.is_driver() ? gb::kDirectDriverSeat : u32{seat.index} + 1; }

Result<u32> vehicle_passenger_seats(const Vehicle& vehicle) {
    const CommandResults r = TRY(vehicle_command(vehicle, gb::kCmdVehiclePassengerSeats, 1, [](CommandArgs&) {}));
    return count_of(r);
}

Result<i32> vehicle_seat_layout(const Vehicle& vehicle) {
    const CommandResults r = TRY(vehicle_command(vehicle, gb::kCmdVehicleSeatLayout, 1, [](CommandArgs&) {}));
    return r.i32_at(0);
}

Result<u32> vehicle_door_count(const Vehicle& vehicle) {
    const CommandResults r = TRY(vehicle_command(vehicle, gb::kCmdVehicleDoorCount, 1, [](CommandArgs&) {}));
    return count_of(r);
}

Result<u32> vehicle_door_value(const Vehicle& vehicle, u8 door) {
    const CommandResults r =
        TRY(vehicle_command(vehicle, gb::kCmdVehicleDoorValue, 1, [&](CommandArgs& a) { a.push_u32(door); }));
    return r.u32_at(0);
}

Result<bool> is_seat_free(const Vehicle& vehicle, const Seat& seat) {
    const CommandResults r = TRY(
        vehicle_command(vehicle, gb::kCmdIsSeatFree, 1, [&](CommandArgs& a) { a.push_i32(command_seat_number(seat)); }));
    return r.bool_at(0);
}

Result<std::optional<Ped>> seat_occupant(const Vehicle& vehicle, const Seat& seat) {
    const CommandResults r = TRY(vehicle_command(vehicle, gb::kCmdSeatOccupant, 2,
                                                 [&](CommandArgs& a) { a.push_i32(command_seat_number(seat)); }));
    const Handle occupant = r.handle_at(0);
    // An empty handle means nobody sits there, which is a successful answer of none and not an
    // error.
    if (occupant.empty())
        return std::optional<Ped>();
    return ped_from_handle(occupant);
}

Result<std::vector<std::pair<Seat, Ped>>> vehicle_occupants(const Vehicle& vehicle) {
    std::vector<std::pair<Seat, Ped>> out;
    // Empty seats are skipped, so an entry's place in the result is not its seat number; the Seat
    // stored beside the ped tells that. If a command fails on the way, the occupants gathered so
    // far are dropped and the error is returned.
    if (const auto driver = TRY(seat_occupant(vehicle, Seat::driver())))
        out.emplace_back(Seat::driver(), *driver);
    const u32 seats = TRY(vehicle_passenger_seats(vehicle));
    const u32 limit = seats < gb::kOccupantPassengerLimit ? seats : gb::kOccupantPassengerLimit;
    for (u32 i = 0; i < limit; ++i) {
        const Seat seat = Seat::passenger(static_cast<u8>(i));
        if (const auto ped = TRY(seat_occupant(vehicle, seat)))
            out.emplace_back(seat, *ped);
    }
    return out;
}

Status set_vehicle_engine(const Vehicle& vehicle, bool on) {
    // No result is requested, so success means that the command was sent, not that the engine is
    // known to have changed state.
    TRY(vehicle_command(vehicle, gb::kCmdSetVehicleEngine, 0,
                        [&](CommandArgs& a) { a.push_bool(on).push_u32(1).push_u32(0); }));
    return {};
}

Status set_vehicle_paint_rgb(const Vehicle& vehicle, u8 r, u8 g, u8 b) {
    TRY(vehicle_command(vehicle, gb::kCmdSetVehiclePaintRgb, 0,
                        [&](CommandArgs& a) { a.push_u32(r).push_u32(g).push_u32(b); }));
    return {};
}

Result<u32> script_health(const Entity& entity) {
    // Builds its own arguments because vehicle_command accepts only a Vehicle, while this takes an
    // Entity.
    const Handle handle = TRY(script_handle(entity));
    CommandArgs args;
    args.push(handle);
    return call_command_at(gb::kCmdScriptHealth, args, 1).u32_at(0);
}

std::vector<Vehicle> all_vehicles() {
    std::vector<Vehicle> out;
    // An address that of_object does not accept is left out, so the result can be shorter than the
    // pool's list.
    for (u64 object : pool_live_entities(pool_of(EntityKind::Vehicle)))
        if (auto v = Vehicle::of_object(object))
            out.push_back(*v);
    return out;
}

u8 paint_channel_byte(float value) {
    // Written so that NaN fails every comparison and lands on 0.
    const float unit = value > 0 ? (value < 1 ? value : 1.0f) : 0.0f;
    // Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 =
    // 128. For 1.0 the sum is 255.5, which the cap below brings to 255.
    const float scaled = unit * 255.0f + 0.5f;
    return static_cast<u8>(scaled < 255.0f ? scaled : 255.0f);
}

Result<PaintRgb> vehicle_paint_rgb(const Vehicle& vehicle) {
    TRY(check_reference(vehicle));
    const u64 paint = paint_record_of(vehicle.object());
    if (paint == 0)
        return Error::not_found();
    return PaintRgb{paint_channel_byte(game_read<float>(paint + gb::kPaintRedField)),
                    paint_channel_byte(game_read<float>(paint + gb::kPaintGreenField)),
                    paint_channel_byte(game_read<float>(paint + gb::kPaintBlueField))};
}

Status set_vehicle_damage_flags(const Vehicle& vehicle) {
    TRY(check_reference(vehicle));
    const u64 host = game_read<u64>(game_image_base() + gb::kDamageHost);
    // The record is written through, so it has to be a real address.
    const u64 record =
        game_address_ok(host) ? game_function<DamageRecordFn>(gb::kFnDamageRecordOf)(host, vehicle.object()) : 0;
    if (!game_address_ok(record))
        return Error::refused("the vehicle has no damage state");
    const u64 flags = record + gb::kDamageFlagsField;
    // The byte is read back and ORed, so flags that were set earlier stay set.
    game_write<u8>(flags, game_read<u8>(flags) | gb::kDamageFlagBits);
    return {};
}

Status restore_vehicle(const Vehicle& vehicle) {
    TRY(check_reference(vehicle));
    // The vehicle itself is restored first, then its parts, then its paint. A missing parts or
    // paint record only skips that stage, and the function still reports success.
    game_function<ObjectFn>(gb::kFnRestoreVehicle)(vehicle.object());
    const u32 id = game_read<u32>(vehicle.object() + gb::kObjectIdField);
    const u64 parts = game_function<RecordOfIdFn>(gb::kFnPartsRecordOfId)(id);
    if (game_address_ok(parts)) {
        const u64 list = game_read<u64>(parts + gb::kPartsListField);
        const u32 count = game_read<u32>(parts + gb::kPartsCountField);
        // The walk ends at the record's count or at kPartLimit, whichever is lower, so a garbage
        // count can't send it far past the list. The index is widened first so that the offset is
        // computed in 64 bits.
        if (game_address_ok(list))
            for (u32 i = 0; i < count && i < gb::kPartLimit; ++i)
                game_function<ObjectFn>(gb::kFnRestorePart)(list + u64{i} * gb::kPartBytes);
    }
    if (const u64 paint = paint_record_of(vehicle.object()))
        game_function<RestorePaintFn>(gb::kFnRestorePaint)(paint, 0.0f, 0);
    return {};
}

} // namespace ormel
