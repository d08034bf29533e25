/*
 * Changes entities by calling the game's own code: position and heading through methods in the
 * object's method table, velocity through the physics found by the object's id. A method is called
 * by casting its address to a fixed signature, so set_position and set_heading first compare it
 * with the methods known to take those arguments. Arguments and reference are checked before
 * anything is read from the object.
 */
#include "ormel/game/entities/entity_writes.h"

#include <algorithm>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel/game/arguments.h"

namespace ormel {

namespace gb = game_build;

namespace {

using MoveMethodFn = void(ORMEL_MSABI*)(u64 object, const float* position, u32, u32, u32);
using TurnMethodFn = void(ORMEL_MSABI*)(u64 object, float heading);
using PhysicsOfIdFn = u64(ORMEL_MSABI*)(u32 id);
using WriteVelocityFn = void(ORMEL_MSABI*)(u64 physics, const float* velocity);

// The object's method at `slot`, 0 when its method table is not a game address.
u64 method_of(u64 object, u64 slot) {
    // The slot is added to the table's address as it stands, so it is a byte offset and not an
    // index.
    const u64 methods = game_read<u64>(object + gb::kObjectMethodsField);
    return game_address_ok(methods) ? game_read<u64>(methods + slot) : 0;
}

template <usize N>
bool is_one_of(u64 method, const std::array<u64, N>& offsets) {
    // The table holds full addresses while the lists hold code offsets, so each offset is turned
    // into an address before the comparison.
    return std::any_of(offsets.begin(), offsets.end(), [&](u64 off) { return method == game_code_address(off); });
}

void move(u64 object, u64 method, const Vec3& p) {
    // The method takes a pointer to floats, so the position goes in as a local array with a fourth
    // float of 0.
    const float v[4] = {p.x, p.y, p.z, 0};
    reinterpret_cast<MoveMethodFn>(method)(object, v, 1, 1, 1);
}

} // namespace

Status set_position(const Entity& entity, const Vec3& position) {
    if (!finite(position))
        return Error::invalid_argument("position must be finite");
    TRY(check_reference(entity));
    const u64 method = method_of(entity.object, gb::kMethodMove);
    if (!is_one_of(method, gb::kKnownMoveMethods))
        return Error::unsupported("moving this kind of entity");
    move(entity.object, method, position);
    return {};
}

Status set_ped_position(const Ped& ped, const Vec3& position) {
    if (!finite(position))
        return Error::invalid_argument("position must be finite");
    TRY(check_reference(ped));
    const u64 method = method_of(ped.object(), gb::kMethodMove);
    // Only an unreadable table or an empty slot is refused here. The method isn't compared with
    // the known list, so the call relies on every ped move method sharing MoveMethodFn's
    // signature.
    if (method == 0)
        return Error::unsupported("moving this kind of entity");
    move(ped.object(), method, position);
    return {};
}

Status set_heading(const Entity& entity, float heading) {
    if (!math::finite(heading))
        return Error::invalid_argument("heading must be finite");
    // Reduced only after the finite test, so the angle reduction gets a real number.
    const float h = math::reduce_angle(heading);
    TRY(check_reference(entity));
    const u64 method = method_of(entity.object, gb::kMethodTurn);
    if (!is_one_of(method, gb::kKnownTurnMethods))
        return Error::unsupported("turning this kind of entity");
    reinterpret_cast<TurnMethodFn>(method)(entity.object, h);
    return {};
}

Status set_velocity(const Entity& entity, const Vec3& velocity) {
    const double x = velocity.x, y = velocity.y, z = velocity.z;
    // Compares squares in double, because the square of a large finite float would overflow f32.
    // The limit itself passes: (180, 240, 0) gives 32400 + 57600 = 90000, which equals 300
    // squared, while (180, 240, 1) gives 90001 and is turned down.
    if (!finite(velocity) || x * x + y * y + z * z > double{kVelocityLimit} * kVelocityLimit)
        return Error::invalid_argument("the velocity must be finite and at most 300 m/s");
    TRY(check_reference(entity));
    const u32 id = game_read<u32>(entity.object + gb::kObjectIdField);
    const u64 physics = game_function<PhysicsOfIdFn>(gb::kFnPhysicsOfId)(id);
    // The write function takes the physics address, not the object, so without one there is
    // nothing to write to.
    if (physics == 0)
        return Error::refused("the entity has no physics");
    const float v[4] = {velocity.x, velocity.y, velocity.z, 0};
    game_function<WriteVelocityFn>(gb::kFnWriteVelocity)(physics, v);
    return {};
}

} // namespace ormel
