/*
 * Answers questions about water, ground and obstacles by combining single game queries. The small
 * wrappers turn a failed query into none or false, except the obstacle probe, where failure means
 * blocked. The depth test and the ring search find the water surface first and then probe for
 * ground from above it; the run test repeats the depth test along a line.
 */
#include "vellmark/vehicles/water_and_ground.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/world/probes.h"
#include "vellmark/vehicles/ring_geometry.h"

namespace ormel {

namespace gb = game_build;

namespace {

constexpr float kWaterAskAboveM = 2.0f;
constexpr float kGroundUnderWaterFromM = 30.0f;
constexpr float kOpenSpotDepthM = 1.0f;
constexpr float kSpotAboveWaterM = 0.4f;
constexpr float kRunStepM = 6.0f;
constexpr float kRunDepthM = 0.5f;
constexpr float kAroundRadiusM = 40.0f;
constexpr float kAroundFromM = 60.0f;
constexpr u32 kAroundPoints = 8;
constexpr u32 kAroundNeeded = 5;
// Lies above both touch-down speed limits, so a helicopter whose speed cannot be read counts as
// still flying.
constexpr float kUnreadableSpeed = 9.0f;
constexpr float kDownProbeAboveM = 0.5f;
constexpr float kDownProbeBelowM = 30.0f;
constexpr float kWaterDownSpeed = 1.8f;
constexpr float kWaterDownWithinM = 2.4f;
constexpr float kWaterDownAskAboveM = 1.0f;
constexpr float kGroundDownSpeed = 1.0f;
constexpr float kGroundDownWithinM = 4.0f;

} // namespace

std::optional<float> water_surface_at(const Vec3& at) {
    Result<GroundZ> w = script_ground_z(at);
    if (w.is_error() || !w.value().found || !math::finite(w.value().z))
        return std::nullopt;
    return w.value().z;
}

std::optional<float> ground_below(float x, float y, float from_z) {
    Result<std::optional<float>> g = ground_height({x, y, from_z});
    if (g.is_error())
        return std::nullopt;
    return g.value();
}

bool lies_on_road(ModCell& context, const Vec3& point) {
    // The game's one test that a point is taken up by a road.
    Result<Tristate> on = is_point_occupied(context, point);
    return on.is_ok() && on.value() == Tristate::Yes;
}

std::optional<float> terrain_height(float x, float y) {
    Result<float> h = height_at(x, y);
    if (h.is_error() || !math::finite(h.value()) || h.value() == 0.0f)
        return std::nullopt;
    return h.value();
}

u32 obstacle_probe_flags() { return gb::kProbeMap | gb::kProbeVehicles | gb::kProbeObjects; }

bool probe_blocked(const Vec3& from, const Vec3& to, const std::optional<Entity>& ignore) {
    Result<std::optional<ProbeHit>> hit = shape_probe(from, to, obstacle_probe_flags(), ignore);
    return hit.is_error() || hit.value().has_value();
}

WaterDepth water_depth_probe(float x, float y, float z, float depth) {
    const std::optional<float> w = water_surface_at({x, y, z + kWaterAskAboveM});
    if (!w)
        return {};
    // Starting 30 m above the surface lets ground that rises out of the water be found and close
    // the point. With the surface at 10 and a depth of 0.5, ground at 9.4 is open and ground at
    // 9.6 is not.
    const std::optional<float> g = ground_below(x, y, *w + kGroundUnderWaterFromM);
    return {!g || *g < *w - depth, *w};
}

std::optional<Vec3> open_water_spot(const Vec3& centre, std::span<const float> radii) {
    for (float r : radii) {
        const u32 n = r == 0 ? 1 : kRingHeadings;
        for (u32 i = 0; i < n; ++i) {
            const Vec3 p = ring_point(centre, r, ring_heading(i, kRingHeadings));
            const std::optional<float> w = water_surface_at(p);
            if (!w)
                continue;
            const std::optional<float> g = ground_below(p.x, p.y, *w + kGroundUnderWaterFromM);
            if (!g || *g < *w - kOpenSpotDepthM)
                return Vec3{p.x, p.y, *w + kSpotAboveWaterM};
        }
    }
    return std::nullopt;
}

bool water_run_clear(const Vec3& from, const Vec3& to) {
    const float length = math::distance(from, to);
    // A length that is not a number fails the comparison below too, so the cast to u32 only sees
    // values it can hold.
    const float steps = length / kRunStepM;
    // A run too long to count in steps is no run the searches ask about.
    if (!(steps < 100000.0f))
        return false;
    // Truncating can stretch the spacing past 6 m: a 20 m run gives n = 3, four points about 6.7 m
    // apart. The minimum of 1 avoids a division by zero and still tests both ends.
    const u32 n = steps < 1.0f ? 1 : static_cast<u32>(steps);
    for (u32 i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const Vec3 p =
            i == n ? to : Vec3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
        if (!water_depth_probe(p.x, p.y, from.z, kRunDepthM).open)
            return false;
    }
    return true;
}

std::optional<float> ground_height_around(const Vec3& point) {
    float found[kAroundPoints];
    u32 n = 0;
    for (u32 i = 0; i < kAroundPoints; ++i) {
        const Vec3 p = ring_point(point, kAroundRadiusM, ring_heading(i, kAroundPoints));
        const std::optional<float> g = ground_below(p.x, p.y, point.z + kAroundFromM);
        if (!g)
            continue;
        // Kept in ascending order as they come.
        u32 j = n++;
        for (; j > 0 && found[j - 1] > *g; --j)
            found[j] = found[j - 1];
        found[j] = *g;
    }
    if (n < kAroundNeeded)
        return std::nullopt;
    // With an even count this is the upper of the two middle heights, index 3 of 6. A single roof
    // or pit on the ring barely shifts it.
    return found[n / 2];
}

// Water is tried first, with the looser speed limit. A miss there falls through to the ground
// probe, so landing on solid ground still counts when water is allowed.
bool heli_touched_down(const Vehicle& vehicle, bool water_allowed) {
    Result<Vec3> at = vehicle_position(vehicle);
    if (at.is_error())
        return false;
    const Vec3 p = at.value();
    Result<float> v = entity_speed(vehicle);
    const float speed = v.is_ok() ? v.value() : kUnreadableSpeed;
    if (water_allowed && speed < kWaterDownSpeed) {
        const std::optional<float> w = water_surface_at({p.x, p.y, p.z + kWaterDownAskAboveM});
        if (w && abs_f(p.z - *w) <= kWaterDownWithinM)
            return true;
    }
    if (!(speed < kGroundDownSpeed))
        return false;
    // The vehicle itself is ignored because the probe also looks for vehicles. It reaches 30 m
    // down, but only a hit less than 4 m below the position counts: from height 20, a surface at
    // 16.5 passes and one at 15 does not.
    Result<std::optional<ProbeHit>> hit = shape_probe({p.x, p.y, p.z + kDownProbeAboveM},
                                                      {p.x, p.y, p.z - kDownProbeBelowM}, obstacle_probe_flags(),
                                                      vehicle.entity());
    return hit.is_ok() && hit.value() && p.z - hit.value()->position.z < kGroundDownWithinM;
}

} // namespace ormel
