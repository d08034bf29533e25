/*
 * Reads the state of entities straight from game memory, and through game functions where a plain
 * read isn't enough. The functions that take an entity check its reference first and then use its
 * address; object_position and entity_heading skip that check, so their callers must hold a live
 * object. Velocity and the seated vehicle go through the id stored in the object, which the game
 * turns into a physics or record address.
 */
#include "ormel/game/entities/entity_reads.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel/game/arguments.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PhysicsOfIdFn = u64(ORMEL_MSABI*)(u32 id);
using ReadVelocityFn = void(ORMEL_MSABI*)(u64 physics, float* out);
using ReadHealthFn = void(ORMEL_MSABI*)(u64 object, float* current, float* maximum);
using RecordOfIdFn = u64(ORMEL_MSABI*)(u32 id);

Vec3 read_vec3(u64 address) {
    return {game_read<float>(address), game_read<float>(address + 4), game_read<float>(address + 8)};
}

// The vehicle object a ped's records name, or 0.
u64 seated_vehicle_object(u32 ped_id) {
    // First way: the seat component's record says the ped is seated and names the vehicle's id.
    const u64 component = game_function<RecordOfIdFn>(gb::kFnSeatComponentOfId)(ped_id);
    // The record lookup may give no usable address, so each pointer is tested before the read
    // behind it.
    if (game_address_ok(component)) {
        const u64 record = game_read<u64>(component + gb::kSeatComponentRecordField);
        // Once the seated bit is set, the answer for the vehicle id is final, even if it is 0; the
        // second way is tried only when this one finds no seated record.
        if (game_address_ok(record) && (game_read<u8>(record + gb::kSeatRecordFlagsField) & gb::kSeatRecordSeatedBit)) {
            const u32 vehicle_id = game_read<u32>(record + gb::kSeatRecordVehicleIdField);
            return game_function<RecordOfIdFn>(gb::kFnVehicleOfId)(vehicle_id);
        }
    }
    // Second way: the ped record's in-vehicle flag and its tagged vehicle pointer.
    const u64 ped_record = game_function<RecordOfIdFn>(gb::kFnPedRecordOfId)(ped_id);
    // The vehicle field carries tag bits beside the address, and they are masked off because the
    // pool lookup needs the bare address.
    if (game_address_ok(ped_record) &&
        (game_read<u8>(ped_record + gb::kPedRecordFlagsField) & gb::kPedRecordInVehicleBit))
        return game_read<u64>(ped_record + gb::kPedRecordVehicleField) & ~gb::kPedRecordVehicleTagBits;
    return 0;
}

// Gives a nonzero physics address or an error. The check must come first, since the id is read out
// of the object itself.
Result<u64> physics_of(const Entity& entity) {
    TRY(check_reference(entity));
    const u32 id = game_read<u32>(entity.object + gb::kObjectIdField);
    const u64 physics = game_function<PhysicsOfIdFn>(gb::kFnPhysicsOfId)(id);
    if (physics == 0)
        return Error::refused("the entity has no physics");
    return physics;
}

} // namespace

Vec3 object_position(u64 object) {
    // The sector indices are signed, so places on the negative side work too: index -2 with an
    // offset of 10 gives 10 minus two sector lengths. The height has no sector and is read as it
    // is.
    const float sx = game_read<i16>(object + gb::kObjectSectorIndexXField);
    const float sy = game_read<i16>(object + gb::kObjectSectorIndexYField);
    return {sx * gb::kSectorMetres + game_read<float>(object + gb::kObjectSectorXField),
            sy * gb::kSectorMetres + game_read<float>(object + gb::kObjectSectorYField),
            game_read<float>(object + gb::kObjectZField)};
}

Result<Vec3> ped_position(const Ped& ped) {
    TRY(check_reference(ped));
    return object_position(ped.object());
}

Result<Vec3> vehicle_position(const Vehicle& vehicle) {
    TRY(check_reference(vehicle));
    return object_position(vehicle.object());
}

float entity_heading(u64 object) {
    const Vec3 forward = read_vec3(object + gb::kObjectForwardField);
    // Heading 0 looks along +y and grows counterclockwise seen from +z: forward (0, 1) gives 0,
    // (-1, 0) gives pi/2 and (1, 0) gives -pi/2.
    return math::reduce_angle(static_cast<float>(math::atan2(-forward.x, forward.y)));
}

Result<float> ped_heading(const Ped& ped) {
    TRY(check_reference(ped));
    return entity_heading(ped.object());
}

Result<float> vehicle_heading(const Vehicle& vehicle) {
    TRY(check_reference(vehicle));
    return entity_heading(vehicle.object());
}

Result<Axes> entity_axes(const Entity& entity) {
    TRY(check_reference(entity));
    return Axes{read_vec3(entity.object + gb::kObjectRightField), read_vec3(entity.object + gb::kObjectForwardField),
                read_vec3(entity.object + gb::kObjectUpField)};
}

Result<Vec3> entity_velocity(const Entity& entity) {
    const u64 physics = TRY(physics_of(entity));
    // The game function writes through a bare float pointer. The buffer has room for four floats,
    // of which the first three are the result.
    float v[4] = {0, 0, 0, 0};
    game_function<ReadVelocityFn>(gb::kFnReadVelocity)(physics, v);
    return Vec3{v[0], v[1], v[2]};
}

Result<float> entity_speed(const Entity& entity) {
    // Checks and errors are those of entity_velocity, so an entity without physics gives Refused
    // and not a speed of 0.
    const Vec3 v = TRY(entity_velocity(entity));
    return math::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Result<Health> entity_health(const Entity& entity) {
    TRY(check_reference(entity));
    // Tested after the reference, so a building that is gone reports EntityGone and not this
    // refusal.
    if (entity.kind == EntityKind::Building)
        return Error::refused("buildings have no health");
    Health h;
    game_function<ReadHealthFn>(gb::kFnReadHealth)(entity.object, &h.current, &h.maximum);
    return h;
}

Result<std::optional<Vehicle>> ped_vehicle(const Ped& ped) {
    TRY(check_reference(ped));
    const u32 id = game_read<u32>(ped.object() + gb::kObjectIdField);
    // of_object accepts the address only as a live item of the vehicle pool. An error therefore
    // means the ped reference failed, and an empty optional that no live vehicle was found.
    return Vehicle::of_object(seated_vehicle_object(id));
}

std::optional<u64> entity_model(const Entity& entity) {
    if (check_reference(entity).is_error())
        return std::nullopt;
    const u64 info = game_read<u64>(entity.object + game_build::kEntityModelInfoField);
    // Zero is tested before the address check, which keeps "no model info" (0) apart from an
    // unreadable pointer (none).
    if (info == 0)
        return u64{0};
    if (!game_address_ok(info))
        return std::nullopt;
    return game_read<u64>(info + game_build::kModelInfoHashField);
}

} // namespace ormel
