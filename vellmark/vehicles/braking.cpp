/*
 * Computes small velocity corrections that are meant to be applied again and again, each from the
 * velocity of the moment. Braking reads a vehicle's velocity, passes it through braked_velocity
 * and writes the result back; the helicopter function only returns a velocity and leaves the write
 * to its caller.
 */
#include "vellmark/vehicles/braking.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/mod_commands.h"
#include "vellmark/vehicles/ring_geometry.h"

namespace ormel {

namespace {

// Compared with the squared speed, which spares a square root.
constexpr float kSlowDownAbove2 = 0.3025f; // (0.55 m/s)^2
constexpr float kStopAbove2 = 0.0225f;     // (0.15 m/s)^2
constexpr float kSlowDownKeeps = 0.45f;

constexpr float kSteerWithinM = 58.0f;
constexpr float kSettleAboveM = 1.5f;
constexpr float kSettleWithinM = 8.0f;
constexpr float kSettleKeeps = 0.3f;
constexpr float kSteerAboveM = 85.0f;
constexpr float kDownAboveM = 0.65f;
constexpr float kNearM = 14.0f;

float lowest(float a, float b) { return a < b ? a : b; }
float clamp(float v, float limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

} // namespace

Vec3 braked_velocity(const Vec3& v) {
    const float flat2 = v.x * v.x + v.y * v.y;
    // Repeated calls bring 10 m/s to 4.5, 2.03, 0.91 and 0.41, and the fifth call stops it.
    if (flat2 > kSlowDownAbove2)
        return {v.x * kSlowDownKeeps, v.y * kSlowDownKeeps, lowest(v.z, 0)};
    if (flat2 > kStopAbove2)
        return {0, 0, lowest(v.z, 0)};
    return v;
}

void brake_vehicle(const CallCtx& ctx, const Vehicle& vehicle, const std::optional<Ped>& driver) {
    if (driver)
        clear_ped_tasks(ctx.context, *driver);
    Result<Vec3> v = entity_velocity(vehicle);
    if (v.is_error())
        return;
    const Vec3 braked = braked_velocity(v.value());
    // An unchanged velocity is not written back, so a vehicle at rest or merely creeping is left
    // to the game.
    if (!(braked == v.value()))
        (void)set_velocity(vehicle, braked);
}

std::optional<Vec3> heli_descent_velocity(const Vec3& position, const Vec3& velocity, const Vec3& target, bool roof) {
    const float r = math::distance_2d(position, target);
    const float h = position.z - target.z;
    if (!(r <= kSteerWithinM))
        return std::nullopt;
    // Must come before the height test below, which would leave a helicopter at 0.65 m or lower
    // alone instead of damping its last drift.
    if (h <= kSettleAboveM && r <= kSettleWithinM)
        return Vec3{velocity.x * kSettleKeeps, velocity.y * kSettleKeeps, lowest(velocity.z * kSettleKeeps, 0)};
    if (!(h <= kSteerAboveM) || h <= kDownAboveM)
        return std::nullopt;
    float gx = 0, gy = 0, gz = 0, blend_flat = 0, blend_up = 0;
    const float ox = target.x - position.x, oy = target.y - position.y;
    if (r > kNearM) {
        // Speed falls with distance: at 30 m it is 12.6 m/s over open ground, while a roof caps it
        // at 8.
        const float pace = lowest(roof ? 8.0f : 14.0f, higher_of(2.5f, 0.42f * r));
        gx = ox / r * pace;
        gy = oy / r * pace;
        // At 11 m or lower but still over 14 m out, the aim is level flight, so it does not sink
        // short of the spot.
        gz = h > 22 ? -3.6f : (h > 11 ? -2.2f : 0.0f);
        blend_flat = 0.45f;
        blend_up = 0.35f;
    } else {
        const float k = roof ? 0.42f : 0.56f, limit = roof ? 3.5f : 6.0f;
        // Each axis is steered by its own offset, so the pull fades to zero over the spot: 5 m off
        // gives 2.8 m/s, or 2.1 over a roof.
        gx = clamp(ox * k, limit);
        gy = clamp(oy * k, limit);
        gz = h > 12 ? (roof ? -3.8f : -5.2f) : h > 5 ? (roof ? -2.5f : -3.4f) : h > 2.2f ? -2.0f : -1.2f;
        blend_flat = 0.48f;
        blend_up = 0.4f;
    }
    // Closes only part of the gap to the wanted velocity per call, so the change is gradual.
    return Vec3{velocity.x + (gx - velocity.x) * blend_flat, velocity.y + (gy - velocity.y) * blend_flat,
                velocity.z + (gz - velocity.z) * blend_up};
}

} // namespace ormel
