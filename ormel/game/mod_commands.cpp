/*
 * Builds argument blocks for script commands and sends them by hash through call_command_by_hash.
 * The usual path is to check the numbers, turn entities into script handles with handle_of, push
 * the arguments in the order the command expects, then call. A number that is not finite comes
 * back as an Error, while a missing handle or command is an ordinary answer: false, NotAsked or an
 * empty result. True from an order means the command was found, not that the game carried it out.
 * Nothing is kept between calls.
 */
#include "ormel/game/mod_commands.h"

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel/context.h"
#include "ormel/game/arguments.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

// Drops the reason script_handle gives for failing, so callers treat an entity without a handle as
// "not called" and not as an error to pass on.
std::optional<Handle> handle_of(const Entity& entity) {
    Result<Handle> h = script_handle(entity);
    if (h.is_error())
        return std::nullopt;
    return h.value();
}

// Asks for no result words, so the answer tells only whether the hash was found.
bool call(ModCell& context, u64 hash, const CommandArgs& args) {
    return call_command_by_hash(context, hash, args, 0).found;
}

// The one-handle command block: (entity, then the words).
bool call_on(ModCell& context, const Entity& entity, u64 hash, std::initializer_list<u64> words) {
    // The words follow the handle in the order given; an empty list, as open_parachute passes,
    // leaves the handle as the only argument.
    const std::optional<Handle> h = handle_of(entity);
    if (!h)
        return false;
    CommandArgs args;
    args.push(*h).push_words(words);
    return call(context, hash, args);
}

// The position and speed of a movement order, checked before anything reaches the game.
Status check_order(const Vec3& position, float speed) {
    // The position is tested first, so when both values are bad the caller gets the position
    // error.
    if (!finite(position))
        return positions_not_finite();
    if (!math::finite(speed))
        return speed_not_finite();
    return {};
}

// Both helicopter orders go through here and differ in two arguments: heli_fly_to passes its
// caller's height word with a land flag of 0, heli_fly_to_and_land a height word of 0 with
// kFlightLandFlag.
Result<bool> flight_order(ModCell& context, const Ped& pilot, const Vehicle& helicopter, const Vec3& position,
                          float speed, i32 height_word, u32 land_flag) {
    TRY(check_order(position, speed));
    const std::optional<Handle> p = handle_of(pilot);
    const std::optional<Handle> h = handle_of(helicopter);
    if (!p || !h)
        return false;
    CommandArgs args;
    // Arguments are told apart by place alone. The empty handles and kFlightUnset values fill
    // places this order does not use, and leaving one out would shift everything after it.
    args.push(*p).push(*h).push(Handle{}).push(Handle{}).push(position).push_u32(gb::kFlightMode).push_f32(speed);
    args.push_f32(gb::kFlightRadius).push_f32(gb::kFlightUnset).push_i32(height_word).push_f32(gb::kFlightUnset);
    args.push_u32(land_flag).push(Handle{}).push(Handle{});
    return call(context, gb::kHashHeliFlyTo, args);
}

// The result word is read only when the command was found, which keeps "the game said no" apart
// from "nobody was asked".
Tristate tristate(const CommandAnswer& a) {
    if (!a.found)
        return Tristate::NotAsked;
    return a.results.bool_at(0) ? Tristate::Yes : Tristate::No;
}

} // namespace

bool set_new_ped_defaults(ModCell& context, const Ped& ped) {
    const std::optional<Handle> h = handle_of(ped);
    if (!h)
        return false;
    CommandArgs first;
    first.push(*h).push_f32(gb::kNewPedDefault);
    // This answer is dropped: the second command runs even if the first is missing, and it alone
    // decides the return value.
    call(context, gb::kHashNewPedDefaultsA, first);
    CommandArgs second;
    second.push(*h).push_u32(0);
    return call(context, gb::kHashNewPedDefaultsB, second);
}

Result<bool> heli_fly_to(ModCell& context, const Ped& pilot, const Vehicle& helicopter, const Vec3& position,
                         float speed, i32 height_word) {
    return flight_order(context, pilot, helicopter, position, speed, height_word, 0);
}

Result<bool> heli_fly_to_and_land(ModCell& context, const Ped& pilot, const Vehicle& helicopter, const Vec3& position,
                                  float speed) {
    return flight_order(context, pilot, helicopter, position, speed, 0, gb::kFlightLandFlag);
}

Result<bool> drive_to_point(ModCell& context, const Ped& driver, const Vehicle& vehicle, const Vec3& position,
                            float speed, float stop_range, u32 driving_style) {
    TRY(check_order(position, speed));
    // Tested before the handles are looked up, so a bad range is an error even when the driver or
    // vehicle has no handle.
    if (!math::finite(stop_range))
        return Error::invalid_argument("the stop range must be finite");
    const std::optional<Handle> d = handle_of(driver);
    const std::optional<Handle> v = handle_of(vehicle);
    if (!d || !v)
        return false;
    // The command also wants the vehicle's model hash, which is read from the entity's model info.
    // If that address is unusable the hash goes in as 0 and the order is still sent.
    const u64 info = game_read<u64>(vehicle.object() + gb::kEntityModelInfoField);
    const u64 model = game_address_ok(info) ? game_read<u64>(info + gb::kModelInfoHashField) : 0;
    CommandArgs args;
    args.push(*d).push(*v).push(position).push_f32(speed).push_u32(gb::kDriveMode).push_word(model);
    args.push_u32(driving_style).push_f32(stop_range).push_f32(gb::kDriveStraightLine);
    return call(context, gb::kHashDriveToPoint, args);
}

Result<bool> boat_drive_to(ModCell& context, const Ped& captain, const Vehicle& boat, const Vec3& position, float speed,
                           float stop_range) {
    TRY(check_order(position, speed));
    if (!math::finite(stop_range))
        return Error::invalid_argument("the stop range must be finite");
    const std::optional<Handle> c = handle_of(captain);
    const std::optional<Handle> b = handle_of(boat);
    if (!c || !b)
        return false;
    CommandArgs args;
    // Unlike the order for road vehicles, this one has two empty handles between the boat and the
    // position, and no model hash.
    args.push(*c).push(*b).push(Handle{}).push(Handle{}).push(position).push_u32(gb::kBoatMode).push_f32(speed);
    args.push_u32(gb::kBoatStyle).push_f32(stop_range).push_u32(0);
    return call(context, gb::kHashBoatDriveTo, args);
}

// Takes a handle directly, so there is no lookup that can fail and the handle is pushed as it
// stands.
bool set_entity_frozen(ModCell& context, const Handle& entity, bool freeze) {
    CommandArgs args;
    args.push(entity).push_bool(freeze);
    return call(context, gb::kHashSetEntityFrozen, args);
}

bool open_parachute(ModCell& context, const Ped& ped) { return call_on(context, ped, gb::kHashOpenParachute, {}); }

Tristate set_vehicle_on_wheels(ModCell& context, const Vehicle& vehicle) {
    const std::optional<Handle> h = handle_of(vehicle);
    // NotAsked therefore covers a vehicle without a handle as well as a missing command.
    if (!h)
        return Tristate::NotAsked;
    CommandArgs args;
    args.push(*h).push_words({0, 0, 0});
    return tristate(call_command_by_hash(context, gb::kHashSetVehicleOnWheels, args, 1));
}

bool clear_ped_tasks(ModCell& context, const Ped& ped) {
    return call_on(context, ped, gb::kHashClearPedTasks, {0, 0, 0, 0, 0});
}

void RoadNode::fmt_debug(TextSink& sink) const {
    format_to(sink, "RoadNode {{ position: {:?}, heading: {} }}", position, heading);
}

Result<std::optional<RoadNode>> nearest_road_node(ModCell& context, const Vec3& position, u32 node_flags) {
    if (!finite(position))
        return positions_not_finite();
    // The game writes its answer here. Starting from zeros matters: if the command reports success
    // but leaves the buffer alone, x and y are both 0 and the node is rejected below. The fourth
    // float is never read.
    alignas(16) float node[4] = {};
    float heading = 0;
    CommandArgs args;
    // The node and heading go in as addresses, so both locals must outlive the call.
    args.push(position).push_address(node).push_address(&heading).push_u32(node_flags).push_f32(gb::kRoadNodeRange);
    args.push_u32(0);
    const CommandAnswer a = call_command_by_hash(context, gb::kHashNearestRoadNode, args, 1);
    if (!a.found || !a.results.bool_at(0))
        return std::optional<RoadNode>();
    const Vec3 p{node[0], node[1], node[2]};
    // A node at (0, 0, 30) counts as no node, while (0, 12, 30) is accepted; z alone never rejects
    // a finite one.
    if (!finite(p) || (p.x == 0 && p.y == 0))
        return std::optional<RoadNode>();
    return std::optional<RoadNode>(RoadNode{p, heading});
}

bool set_vehicle_door_lock(ModCell& context, const Vehicle& vehicle, u32 state) {
    return call_on(context, vehicle, gb::kHashSetVehicleDoorLock, {state});
}

bool set_ped_combat_ready(ModCell& context, const Ped& ped) {
    const std::optional<Handle> h = handle_of(ped);
    if (!h)
        return false;
    const std::pair<u64, u32> steps[] = {{gb::kHashCombatReadyA, gb::kCombatAbility},
                                         {gb::kHashCombatReadyB, gb::kCombatRange},
                                         {gb::kHashCombatReadyC, gb::kCombatAttributes}};
    bool found = false;
    // A missing command does not stop the later ones. Since found is overwritten each round, the
    // function returns the answer for kHashCombatReadyC.
    for (const auto& [hash, value] : steps) {
        CommandArgs args;
        args.push(*h).push_u32(value);
        found = call(context, hash, args);
    }
    return found;
}

Result<Tristate> is_point_occupied(ModCell& context, const Vec3& position) {
    if (!finite(position))
        return positions_not_finite();
    CommandArgs args;
    args.push(position).push_words({0, 0});
    return tristate(call_command_by_hash(context, gb::kHashIsPointOccupied, args, 1));
}

GroupAnswer ped_relationship_group(ModCell& context, const Ped& ped) {
    const std::optional<Handle> h = handle_of(ped);
    if (!h)
        return {};
    CommandArgs args;
    args.push(*h);
    const CommandAnswer a = call_command_by_hash(context, gb::kHashPedRelationshipGroup, args, 1);
    // Callers must look at found before group, because a group of 0 can be a real answer or the
    // filler for a missing command.
    return {a.found, a.found ? a.results.u32_at(0) : 0};
}

bool ped_in_combat_with(ModCell& context, const Ped& ped, const std::optional<Ped>& other) {
    const std::optional<Handle> h = handle_of(ped);
    if (!h)
        return false;
    // Stays empty both when there is no other ped and when its handle lookup fails, and an empty
    // Handle is then pushed in its place.
    std::optional<Handle> o;
    if (other)
        o = handle_of(*other);
    CommandArgs args;
    args.push(*h).push(o.value_or(Handle{}));
    const CommandAnswer a = call_command_by_hash(context, gb::kHashPedInCombatWith, args, 1);
    // False also stands for a missing handle or command, so it does not prove that the ped is out
    // of combat.
    return a.found && a.results.bool_at(0);
}

bool hold_ped_to_orders(ModCell& context, const Ped& ped) {
    const std::optional<Handle> h = handle_of(ped);
    if (!h)
        return false;
    CommandArgs args;
    // One argument block serves both commands. The 1 switches the hold on; release_ped_orders
    // sends 0 to the first of the two commands.
    args.push(*h).push_u32(1);
    call(context, gb::kHashHoldToOrdersA, args);
    return call(context, gb::kHashHoldToOrdersB, args);
}

bool release_ped_orders(ModCell& context, const Ped& ped) { return call_on(context, ped, gb::kHashHoldToOrdersA, {0}); }

} // namespace ormel
