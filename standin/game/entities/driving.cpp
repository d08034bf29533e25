// The stand-in game's driving and flying, without a physics engine: the mod's drive,
// boat and flight orders become tasks of the ped at the wheel, and each frame the
// vehicle it drives moves toward the order's point at the order's speed, by its kind:
// cars on the ground (they follow its height and stop at the shore), boats on the
// water (they stop where the water ends), helicopters straight through the air, and
// down onto what lies under them at the end of a flight that lands. A vehicle's drive
// fault holds it still or sends it the wrong way, for the mod's recovery paths.
#include <bit>
#include <cmath>
#include <limits>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

constexpr float kRideHeight = 0.5f;  // m a car's origin sits above the ground
constexpr float kFloatHeight = 0.4f; // m a boat's origin sits above the surface
constexpr float kClimb = 3.0f;       // m of ground a car drives up in one go
constexpr float kRestHeight = 0.5f;  // m a landed helicopter's origin sits above its spot
constexpr float kDescentRate = 3.0f; // m/s at most when setting down
constexpr float kHoverFloor = 1.0f;  // m a flying helicopter keeps above the ground
constexpr float kLanded = 0.05f;     // m from resting height counts as down
constexpr float kHoverAt = 0.5f;     // m from a flight's point counts as there
using mod_commands::kBoatMode;
using mod_commands::kBoatStyle;
using mod_commands::kDriveMode;
using mod_commands::kFlightMode;
using mod_commands::kFlightRadius;
using mod_commands::kFlightUnset;
constexpr uint32_t kFlightLand = mod_commands::kFlightLandFlag;
constexpr float kStraightLine = mod_commands::kDriveStraightLine;

Vec position_of(const EntityState& e) {
    Vec p;
    float h;
    entity_at(e, p, h);
    return p;
}

float heading_of(const EntityState& e) {
    Vec p;
    float h;
    entity_at(e, p, h);
    return h;
}

// What the game would never take: a position or speed that is not a number.
void finite_or_abort(const char* command, const Vec& p, float speed) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(speed))
        wrong(command);
}

void empty_handle(const char* command, const uint64_t* w) {
    if (w[0] != 0 || w[1] != 0)
        wrong(command);
}

VehicleKind kind_of(const Game::State& s, const EntityState& v) {
    const uint64_t info = reinterpret_cast<const spawning::EntityFields*>(v.ref.object)->model_info;
    if (!info)
        return VehicleKind::Car;
    auto it = s.spawning.models.find(reinterpret_cast<const spawning::ModelInfoRecord*>(info)->hash);
    return it == s.spawning.models.end() ? VehicleKind::Car : it->second.spec.vehicle;
}

DriveFault fault_of(Game::State& s, const EntityState& v) { return vehicle_state(s, v).drive_fault; }

void face(EntityState& v, float dx, float dy) {
    if (dx != 0 || dy != 0)
        place_entity(v, position_of(v), std::atan2(-dx, dy));
}

// On the ground or the water toward `target`; true once within `stop` (flat) and stopped.
bool steer(Game::State& s, EntityState& v, const Vec& target, float speed, float stop, float dt) {
    const Vec at = position_of(v);
    const DriveFault fault = fault_of(s, v);
    float dx = target.x - at.x, dy = target.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (fault == DriveFault::Blocked) {
        v.velocity = {};
        return false;
    }
    if (fault != DriveFault::WrongWay && d <= stop) {
        v.velocity = {};
        return true;
    }
    if (d <= 0 || dt <= 0) {
        v.velocity = {};
        return false;
    }
    dx /= d;
    dy /= d;
    // Slowing so as to stop at the range, not past it.
    float pace = std::fmin(speed, (d - stop) / dt);
    if (fault == DriveFault::WrongWay) {
        dx = -dx;
        dy = -dy;
        pace = speed;
    }
    const float nx = at.x + dx * pace * dt, ny = at.y + dy * pace * dt;
    float nz = at.z;
    const std::optional<float> water = water_at(s, nx, ny);
    if (kind_of(s, v) == VehicleKind::Boat) {
        if (!water) {
            v.velocity = {};
            return false;
        }
        nz = *water + kFloatHeight;
    } else {
        const std::optional<float> ground = ground_at(s, nx, ny, at.z + kClimb);
        if (water && (!ground || *ground < *water)) {
            v.velocity = {};
            return false;
        }
        if (ground)
            nz = *ground + kRideHeight;
    }
    face(v, dx, dy);
    v.velocity = {dx * pace, dy * pace, (nz - at.z) / dt};
    return false;
}

// What a helicopter sets down on under (x, y): the highest ground or water surface below z.
std::optional<float> landing_surface(const Game::State& s, float x, float y, float z) {
    std::optional<float> g = ground_at(s, x, y, z);
    const std::optional<float> w = water_at(s, x, y);
    if (w && *w <= z && (!g || *w > *g))
        g = w;
    return g;
}

// Through the air toward `target`; a landing flight sets down under it at the end. True
// once there (hovering within the radius, or down).
bool fly(Game::State& s, EntityState& v, const Vec& target, float speed, bool land, float dt) {
    const Vec at = position_of(v);
    const DriveFault fault = fault_of(s, v);
    if (fault == DriveFault::Blocked || dt <= 0) {
        v.velocity = {};
        return false;
    }
    float dx = target.x - at.x, dy = target.y - at.y, dz = target.z - at.z;
    const float flat = std::sqrt(dx * dx + dy * dy);
    if (land && fault != DriveFault::WrongWay && flat <= kFlightRadius) {
        const std::optional<float> surface = landing_surface(s, at.x, at.y, at.z);
        const float rest = (surface ? *surface : target.z) + kRestHeight;
        if (at.z - rest <= kLanded) {
            place_entity(v, {at.x, at.y, rest}, heading_of(v));
            v.velocity = {};
            return true;
        }
        const float down = std::fmin(std::fmin(speed, kDescentRate), (at.z - rest) / dt);
        const float drift = flat > 0 ? std::fmin(speed, flat / dt) / flat : 0;
        v.velocity = {dx * drift, dy * drift, -down};
        return false;
    }
    // The mission ends within its radius; the pilot still holds the point itself.
    const float d = std::sqrt(flat * flat + dz * dz);
    if (!land && fault != DriveFault::WrongWay && d <= kHoverAt) {
        v.velocity = {};
        return true;
    }
    dx /= d;
    dy /= d;
    dz /= d;
    float pace = std::fmin(speed, d / dt);
    if (fault == DriveFault::WrongWay) {
        dx = -dx;
        dy = -dy;
        pace = speed;
    }
    float vz = dz * pace;
    const float nx = at.x + dx * pace * dt, ny = at.y + dy * pace * dt;
    // Never into the ground on the way.
    if (const std::optional<float> ground = ground_at(s, nx, ny, std::numeric_limits<float>::infinity())) {
        const float floor = *ground + kHoverFloor;
        if (at.z + vz * dt < floor)
            vz = (floor - at.z) / dt;
    }
    face(v, dx, dy);
    v.velocity = {dx * pace, dy * pace, vz};
    return false;
}

bool drives(Game::State& s, EntityState& driver, uint32_t vehicle_id) {
    std::int32_t seat = 0;
    EntityState* v = vehicle_of(s, driver, &seat);
    return v && v->ref.id == vehicle_id && seat == -1;
}

uint32_t id_of_words(Game::State& s, const uint64_t* words) {
    EntityState* e = by_handle_words(s, words);
    return e && e->ref.kind == Kind::Vehicle ? e->ref.id : 0;
}

uint64_t model_word(Game::State& s, uint32_t vehicle_id) {
    EntityState* v = s.by_id(vehicle_id);
    if (!v)
        return 0;
    const uint64_t info = reinterpret_cast<const spawning::EntityFields*>(v->ref.object)->model_info;
    return info ? reinterpret_cast<const spawning::ModelInfoRecord*>(info)->hash : 0;
}

} // namespace

void add_order_commands(std::vector<CommandEntry>& commands) {
    // (driver, vehicle, position, speed, 1, the vehicle's model, style, stop range, 10.0)
    commands.push_back({"drive_to_point", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
                            const Vec target = word_vec("drive_to_point", a + 4);
                            const float speed = word_f32("drive_to_point", a[6]);
                            finite_or_abort("drive_to_point: a value that is not a number", target, speed);
                            if (word32("drive_to_point", a[7]) != kDriveMode)
                                wrong("drive_to_point: unexpected mode");
                            if (word_f32("drive_to_point", a[11]) != kStraightLine)
                                wrong("drive_to_point: unexpected last word");
                            const uint32_t vehicle = id_of_words(s, a + 2);
                            if (vehicle && a[8] != model_word(s, vehicle))
                                wrong("drive_to_point: the model word is not the vehicle's model");
                            if (Task* t = give_task(s, a, TaskKind::DriveOrder, 0, n)) {
                                t->target_id = vehicle;
                                t->target = target;
                                t->speed = speed;
                                t->flags = word32("drive_to_point", a[9]);
                                t->stop_within = word_f32("drive_to_point", a[10]);
                                finite_or_abort("drive_to_point: a stop range that is not a number", target,
                                                t->stop_within);
                            }
                        }});
    // (captain, boat, empty, empty, position, 4, speed, 0x104087, stop range, 0)
    commands.push_back({"boat_drive_to", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
                            empty_handle("boat_drive_to: unexpected handle words", a + 4);
                            empty_handle("boat_drive_to: unexpected handle words", a + 6);
                            const Vec target = word_vec("boat_drive_to", a + 8);
                            const float speed = word_f32("boat_drive_to", a[11]);
                            const float stop = word_f32("boat_drive_to", a[13]);
                            finite_or_abort("boat_drive_to: a value that is not a number", target, speed);
                            finite_or_abort("boat_drive_to: a stop range that is not a number", target, stop);
                            if (word32("boat_drive_to", a[10]) != kBoatMode ||
                                word32("boat_drive_to", a[12]) != kBoatStyle || a[14] != 0)
                                wrong("boat_drive_to: unexpected arguments");
                            if (Task* t = give_task(s, a, TaskKind::BoatOrder, 0, n)) {
                                t->target_id = id_of_words(s, a + 2);
                                t->target = target;
                                t->speed = speed;
                                t->stop_within = stop;
                            }
                        }});
    // (pilot, helicopter, empty, empty, position, 4, speed, 4.0, -1.0, flags, -1.0,
    // 0 or 32 to land, empty, empty)
    commands.push_back({"heli_fly_to", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
                            for (int w : {4, 6, 17, 19})
                                empty_handle("heli_fly_to: unexpected handle words", a + w);
                            const Vec target = word_vec("heli_fly_to", a + 8);
                            const float speed = word_f32("heli_fly_to", a[11]);
                            finite_or_abort("heli_fly_to: a value that is not a number", target, speed);
                            const uint32_t land = word32("heli_fly_to", a[16]);
                            if (word32("heli_fly_to", a[10]) != kFlightMode ||
                                word_f32("heli_fly_to", a[12]) != kFlightRadius ||
                                word_f32("heli_fly_to", a[13]) != kFlightUnset ||
                                word_f32("heli_fly_to", a[15]) != kFlightUnset || (land != 0 && land != kFlightLand))
                                wrong("heli_fly_to: unexpected arguments");
                            if (Task* t = give_task(s, a, TaskKind::FlyOrder, 0, n)) {
                                t->target_id = id_of_words(s, a + 2);
                                t->target = target;
                                t->speed = speed;
                                t->flags = word32("heli_fly_to", a[14]);
                                t->land = land == kFlightLand;
                            }
                        }});
}

bool step_driving(Game::State& s, EntityState& ped, Task& t, float dt) {
    EntityState* v = t.target_id ? s.by_id(t.target_id) : nullptr;
    if (!v || !drives(s, ped, t.target_id))
        return false;
    t.status = tasks::kTaskRunning;
    const float speed = std::fmax(t.speed, 0.0f);
    switch (t.kind) {
    case TaskKind::DriveOrder:
    case TaskKind::BoatOrder: return steer(s, *v, t.target, speed, t.stop_within, dt);
    case TaskKind::DriveTo:
        if (kind_of(s, *v) == VehicleKind::Helicopter)
            return fly(s, *v, t.target, speed, false, dt);
        return steer(s, *v, t.target, speed, std::fmax(t.stop_within, 0.5f), dt);
    case TaskKind::FlyOrder: return fly(s, *v, t.target, speed, t.land, dt);
    default: return false;
    }
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_drive_fault(const EntityRef& vehicle, DriveFault fault) {
    vehicle_state(*state_, known_entity(*state_, vehicle)).drive_fault = fault;
}

} // namespace standin
