/*
 * Picks points for a called boat by scanning rings of candidates in a fixed order, and leaves
 * moving the boat to the caller. The start search takes the first point that passes and asks only
 * about water, while the route step compares all its rings and sends each remaining candidate
 * through boat_leg_clear, which adds the obstacle probes. Nothing is remembered between calls, so
 * avoid mode and its heading come in as arguments.
 */
#include "vellmark/vehicles/boat_placement.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/host/log.h"
#include "vellmark/vehicles/ring_geometry.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {

namespace {

// The order is the preference: the search returns at the first fit, so a 60 m start wins over a 35
// m one.
constexpr float kRunRadii[] = {60, 50, 70, 45, 80, 35};
constexpr float kBoatDepthM = 1.2f;
constexpr float kStartAboveWaterM = 0.4f;
constexpr float kLegPieceM = 100.0f;
constexpr float kLegProbeAboveM = 0.5f;
constexpr float kRouteRadii[] = {80, 140, 220, 320};
constexpr u32 kRouteHeadings = 24;
constexpr float kRouteGainM = 15.0f;
constexpr float kAvoidWithinRad = 0.7f;

// The difference of two headings, brought into [-pi, pi].
float heading_gap(float a, float b) {
    float d = a - b;
    // The turn count is capped, so a huge or infinite heading cannot hang the loop.
    for (int i = 0; i < 64 && d > kPi; ++i)
        d -= 2 * kPi;
    for (int i = 0; i < 64 && d < -kPi; ++i)
        d += 2 * kPi;
    return d;
}

} // namespace

std::optional<Vec3> boat_water_run(const Vec3& delivery) {
    u32 open = 0;
    for (float r : kRunRadii) {
        for (u32 i = 0; i < kRingHeadings; ++i) {
            const Vec3 p = ring_point(delivery, r, ring_heading(i, kRingHeadings));
            const WaterDepth w = water_depth_probe(p.x, p.y, delivery.z, kBoatDepthM);
            if (!w.open)
                continue;
            // Counted only for the log below, where it tells a place with no open water from one
            // whose runs are blocked.
            ++open;
            const Vec3 start{p.x, p.y, w.water_z + kStartAboveWaterM};
            if (water_run_clear(start, delivery)) {
                log_fmt("vellmark: boat starts {:.0} m out at ({:.0}, {:.0}), water all the way", r, start.x, start.y);
                return start;
            }
        }
    }
    log_fmt("vellmark: no water run to the boss's shore ({} open-water points around): the boat is brought straight "
            "there",
            open);
    return std::nullopt;
}

bool boat_leg_clear(const Vec3& from, const Vec3& to, const Vehicle& boat) {
    if (!water_run_clear(from, to))
        return false;
    const float z = higher_of(from.z, to.z) + kLegProbeAboveM;
    const float pieces = math::distance_2d(from, to) / kLegPieceM;
    // The negated test also catches NaN, so the cast to u32 below only sees a value that fits.
    if (!(pieces < 100000.0f))
        return false;
    // At least one piece, so a leg shorter than 100 m is still probed and the division by n is
    // defined.
    const u32 n = pieces < 1.0f ? 1 : static_cast<u32>(pieces);
    auto at = [&](u32 i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        return Vec3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, z};
    };
    for (u32 i = 0; i < n; ++i)
        if (probe_blocked(at(i), at(i + 1), boat.entity()))
            return false;
    return true;
}

std::optional<Vec3> boat_route_step(const Vec3& from, const Vec3& goal, const Vehicle& boat, bool avoid_mode,
                                    float avoided_heading) {
    if (!avoid_mode && boat_leg_clear(from, goal, boat))
        return goal;
    const float own = math::distance_2d(from, goal);
    std::optional<Vec3> chosen;
    float chosen_w = 0;
    for (float r : kRouteRadii) {
        for (u32 i = 0; i < kRouteHeadings; ++i) {
            const float a = ring_heading(i, kRouteHeadings);
            Vec3 c = ring_point(from, r, a);
            const float w = math::distance_2d(c, goal);
            // Runs before the water and leg probes, so a candidate that could not win costs none;
            // on a tie the earlier one stays.
            if (chosen && !(w < chosen_w))
                continue;
            // With the goal 200 m off, normal mode needs a candidate within 185 m of it. Avoid
            // mode has no such limit, so the boat may move away from the goal to get around
            // something.
            if (avoid_mode ? abs_f(heading_gap(a, avoided_heading)) <= kAvoidWithinRad : !(w <= own - kRouteGainM))
                continue;
            const WaterDepth water = water_depth_probe(c.x, c.y, from.z, kBoatDepthM);
            if (!water.open)
                continue;
            // Set before the leg check, which takes its probe height from the higher end.
            c.z = water.water_z;
            if (boat_leg_clear(from, c, boat)) {
                chosen = c;
                chosen_w = w;
            }
        }
    }
    return chosen;
}

} // namespace ormel
