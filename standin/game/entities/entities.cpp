// The stand-in game's entity functions: script handles, physics, velocity, health,
// the seat component and ped record of an id, and the move and turn methods. Each
// logs its call, checks its thread, honours its fault switch and then does its
// small piece of simulation.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using entities::Fn;
using std::uint32_t;
using std::uint64_t;

// Gives the raw bit pattern, so the log keeps floats exactly, in the same integer list as ids and
// addresses: 1.0f is logged as 0x3F800000. The upper 32 bits are zero, for negative floats too.
uint64_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// The record lookups' answer under a fault, or none.
void write_position(const EntityState& e, const float* p);
void write_heading(const EntityState& e, float h);

// Writes both words or neither. Under a fault, or for an object no entity has, the caller's words
// keep what they held, so the caller has to preset them to be able to tell.
ORMEL_MSABI void script_handle_of_object(uint64_t object, uint64_t* words, uint32_t count) {
    auto& s = game_state();
    s.enter("script_handle_of_object", {object, count});
    if (s.fault("script_handle_of_object") != Fault::None)
        return;
    if (EntityState* e = s.by_object(object)) {
        words[0] = e->handle_word;
        // The kind is stored plus one, so the second word of a real handle is not zero even for
        // the kind numbered 0. object_of_script_handle adds the same one when it compares.
        words[1] = static_cast<uint64_t>(e->ref.kind) + 1;
    }
}

ORMEL_MSABI uint64_t object_of_script_handle(const uint64_t* words) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("object_of_script_handle", {words[0], words[1]}))
        return *answer;
    // The way back from script_handle_of_object: a scan over the entities in which both words must
    // match. A handle word with another kind's number finds nothing and answers 0.
    for (auto& [id, e] : s.entities)
        if (e.handle_word == words[0] && static_cast<uint64_t>(e.ref.kind) + 1 == words[1])
            return e.ref.object;
    return 0;
}

ORMEL_MSABI uint64_t physics_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("physics_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    return e ? e->physics : 0;
}

// Shared by the velocity functions. A physics address of 0 finds nothing, even if some entity's
// own physics is 0; without that test it would match the first such entity.
EntityState* by_physics(Game::State& s, uint64_t physics) {
    for (auto& [id, e] : s.entities)
        if (physics != 0 && e.physics == physics)
            return &e;
    return nullptr;
}

// Fills three floats and leaves a fourth alone. For an unknown physics address the output stays
// untouched.
ORMEL_MSABI void read_velocity(uint64_t physics, float* out) {
    auto& s = game_state();
    s.enter("read_velocity", {physics});
    if (s.fault("read_velocity") != Fault::None)
        return;
    if (EntityState* e = by_physics(s, physics)) {
        out[0] = e->velocity.x;
        out[1] = e->velocity.y;
        out[2] = e->velocity.z;
    }
}

ORMEL_MSABI void write_velocity(uint64_t physics, const float* v) {
    auto& s = game_state();
    // Four floats are read from v, although just three are stored, so the caller must pass a full
    // four-float vector. The fourth shows up in the log alone.
    s.enter("write_velocity", {physics, bits(v[0]), bits(v[1]), bits(v[2]), bits(v[3])});
    if (s.fault("write_velocity") != Fault::None)
        return;
    if (EntityState* e = by_physics(s, physics))
        e->velocity = {v[0], v[1], v[2]};
}

ORMEL_MSABI void read_health(uint64_t object, float* current, float* maximum) {
    auto& s = game_state();
    s.enter("read_health", {object});
    if (s.fault("read_health") != Fault::None)
        return;
    if (EntityState* e = s.by_object(object)) {
        *current = e->health;
        *maximum = e->max_health;
    }
}

// An id of a vehicle, object or building answers 0, the same as an unknown id.
ORMEL_MSABI uint64_t seat_component_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("seat_component_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Ped ? s.seat_component(*e) : 0;
}

ORMEL_MSABI uint64_t vehicle_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("vehicle_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    // For a vehicle the answer is the address of the entity's own object, not of a separate
    // component.
    return e && e->ref.kind == Kind::Vehicle ? e->ref.object : 0;
}

ORMEL_MSABI uint64_t ped_record_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("ped_record_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Ped ? s.ped_record(*e) : 0;
}

// Each move function is its own instantiation, so it has its own address for function_target and
// its own name for the log and the fault switch. The object's kind is not compared with F, and a,
// b and c are logged without changing the move.
template <Fn F>
ORMEL_MSABI void move_method(uint64_t object, const float* p, uint32_t a, uint32_t b, uint32_t c) {
    auto& s = game_state();
    const char* name = function_slot(F).name;
    s.enter(name, {object, bits(p[0]), bits(p[1]), bits(p[2]), a, b, c});
    if (s.fault(name) != Fault::None)
        return;
    if (EntityState* e = s.by_object(object))
        write_position(*e, p);
}

// Built like move_method, one instantiation per kind. The heading is in radians, as write_heading
// hands it to sin and cos; the position stays as it is.
template <Fn F>
ORMEL_MSABI void turn_method(uint64_t object, float heading) {
    auto& s = game_state();
    const char* name = function_slot(F).name;
    s.enter(name, {object, bits(heading)});
    if (s.fault(name) != Fault::None)
        return;
    if (EntityState* e = s.by_object(object))
        write_heading(*e, heading);
}

// The entity's object address is real memory laid out as a GameObject, so writes through this
// reference are what readers of the object's memory see. It is valid as long as that memory is.
entities::GameObject& object_of(const EntityState& e) { return *reinterpret_cast<entities::GameObject*>(e.ref.object); }

void write_position(const EntityState& e, const float* p) {
    entities::GameObject& o = object_of(e);
    // Floor, not truncation, keeps the offset inside the sector from turning negative. With S for
    // kSectorSize, x = -S/4 gives sector -1 and offset -S/4 + S = 3S/4; truncation would give
    // sector 0 and offset -S/4. The sector number has to fit 16 signed bits.
    const float sx = std::floor(p[0] / entities::kSectorSize);
    const float sy = std::floor(p[1] / entities::kSectorSize);
    o.sector_x = static_cast<std::int16_t>(sx);
    o.sector_y = static_cast<std::int16_t>(sy);
    o.in_sector_x = p[0] - sx * entities::kSectorSize;
    o.in_sector_y = p[1] - sy * entities::kSectorSize;
    o.z = p[2];
}

void write_heading(const EntityState& e, float h) {
    entities::GameObject& o = object_of(e);
    // Heading 0 faces +y, and growing headings turn counter-clockwise: at pi/2 forward is (-1, 0,
    // 0) and right is (0, 1, 0). Up stays (0, 0, 1), so a turn also removes any tilt.
    const float c = std::cos(h), sn = std::sin(h);
    const float right[3] = {c, sn, 0}, forward[3] = {-sn, c, 0}, up[3] = {0, 0, 1};
    // Each copy is three floats, 12 bytes, so whatever follows a row in the object is kept.
    std::memcpy(o.right, right, sizeof right);
    std::memcpy(o.forward, forward, sizeof forward);
    std::memcpy(o.up, up, sizeof up);
}

} // namespace

// Sets the position and all three axes straight in the object's memory, without a log entry or a
// fault switch, unlike the move and turn methods.
void place_entity(const EntityState& e, const Vec& p, float heading) {
    const float v[3] = {p.x, p.y, p.z};
    write_position(e, v);
    write_heading(e, heading);
}

// Maps each function number to the simulation behind it. The switch has no default, so a compiler
// can warn when a new Fn has no case. Nothing is returned after no_simulation, so that call must
// not come back.
void* function_target(Fn fn) {
    switch (fn) {
    case Fn::ScriptHandleOfObject: return reinterpret_cast<void*>(&script_handle_of_object);
    case Fn::ObjectOfScriptHandle: return reinterpret_cast<void*>(&object_of_script_handle);
    case Fn::PhysicsOfId: return reinterpret_cast<void*>(&physics_of_id);
    case Fn::ReadVelocity: return reinterpret_cast<void*>(&read_velocity);
    case Fn::WriteVelocity: return reinterpret_cast<void*>(&write_velocity);
    case Fn::ReadHealth: return reinterpret_cast<void*>(&read_health);
    case Fn::SeatComponentOfId: return reinterpret_cast<void*>(&seat_component_of_id);
    case Fn::VehicleOfId: return reinterpret_cast<void*>(&vehicle_of_id);
    case Fn::PedRecordOfId: return reinterpret_cast<void*>(&ped_record_of_id);
    case Fn::MoveVehicle: return reinterpret_cast<void*>(&move_method<Fn::MoveVehicle>);
    case Fn::MoveObject: return reinterpret_cast<void*>(&move_method<Fn::MoveObject>);
    case Fn::MovePed: return reinterpret_cast<void*>(&move_method<Fn::MovePed>);
    case Fn::MoveBuilding: return reinterpret_cast<void*>(&move_method<Fn::MoveBuilding>);
    case Fn::TurnPed: return reinterpret_cast<void*>(&turn_method<Fn::TurnPed>);
    case Fn::TurnVehicle: return reinterpret_cast<void*>(&turn_method<Fn::TurnVehicle>);
    case Fn::TurnObject: return reinterpret_cast<void*>(&turn_method<Fn::TurnObject>);
    case Fn::TurnBuilding: return reinterpret_cast<void*>(&turn_method<Fn::TurnBuilding>);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

} // namespace standin
