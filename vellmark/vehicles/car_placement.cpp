/*
 * Chooses places for gang cars from the road nodes around a point, with fallbacks so that a start
 * and a leg target always come back. The start and the reposition search share one ring scan: a
 * seeded heading gives a ring point, the ground height there gives the query position, and the
 * node found is then checked for distance, height and flooding. Only reposition_on_road_ahead
 * changes the world, and it does so after a place is settled. drive_target scans a fan of points
 * toward the goal instead and is asked again for each leg.
 */
#include "vellmark/vehicles/car_placement.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/vehicles.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/core/fast_atan2.h"
#include "vellmark/crew/ground.h"
#include "vellmark/vehicles/ride_support.h"
#include "vellmark/vehicles/ring_geometry.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {

namespace gb = game_build;

namespace {

constexpr float kStartRadii[] = {70, 60, 80, 55, 90};
constexpr float kStartNearM = 45.0f;
constexpr float kStartFarM = 110.0f;
constexpr float kStartHeightM = 25.0f;
constexpr float kNodeAboveM = 0.5f;
constexpr float kFloodAskAboveM = 1.0f;
constexpr float kFloodMarginM = 0.5f;
constexpr float kTrafficNearM = 50.0f;
constexpr float kTrafficFarM = 110.0f;
constexpr float kTrafficHeightM = 20.0f;
constexpr float kTrafficIdealM = 70.0f;
constexpr float kBehindTrafficM = 9.0f;
constexpr float kLastResortM = 75.0f;
// Hundredths of a radian in a full turn, so the seed can pick any direction.
constexpr u64 kLastResortHeadings = 628;

constexpr float kAheadRadii[] = {45, 38, 55, 30};
constexpr float kAheadNearM = 25.0f;
constexpr float kAheadFarM = 65.0f;
constexpr float kAheadHeightM = 12.0f;
constexpr float kAheadSpeed = 15.0f;
constexpr float kAheadStopM = 6.0f;

constexpr float kTargetNodeWithinM = 450.0f;
struct Turn {
    float cos, sin;
};
// Cosine and sine of the turns from the straight line: none, then about 20 and 40 degrees to
// either side.
constexpr Turn kFanTurns[] = {{1, 0}, {0.939f, 0.342f}, {0.939f, -0.342f}, {0.766f, 0.643f}, {0.766f, -0.643f}};
constexpr float kFanSteps[] = {350, 240, 480, 150, 650};
constexpr float kFanGainM = 25.0f;
constexpr float kFanAwayM = 35.0f;
constexpr float kStraightLegM = 300.0f;

// A failed query and an empty answer both come back as none, so callers simply try the next point.
std::optional<RoadNode> road_node_near(ModCell& context, const Vec3& at, u32 type) {
    Result<std::optional<RoadNode>> node = nearest_road_node(context, at, type);
    if (node.is_error())
        return std::nullopt;
    return node.value();
}

// A node at height 10 is flooded when the surface is above 9.5. The question is asked from 1 m
// above the node, and no water found there means dry.
bool flooded(const RoadNode& node) {
    const Vec3& p = node.position;
    const std::optional<float> w = water_surface_at({p.x, p.y, p.z + kFloodAskAboveM});
    return w && *w > p.z - kFloodMarginM;
}

// The road node nearest a ring point, at the ground height there (from `from_z`).
std::optional<RoadNode> node_at(ModCell& context, const Vec3& ring, float from_z, u32 type) {
    // The height matters because the node search works from a 3D position; the ring point's own z
    // is dropped.
    const Vec3 at{ring.x, ring.y, ground_z_at(ring.x, ring.y, from_z)};
    return road_node_near(context, at, type);
}

// As j runs over one full ring each heading comes up once, and the seed only shifts which is
// first.
float seeded_heading(u64 seed, u32 j) {
    return ring_heading(static_cast<u32>((seed + j) % kRingHeadings), kRingHeadings);
}

// None when he is on foot and also when the read fails; behind_traffic then excludes no vehicle.
std::optional<u64> boss_vehicle_object() {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return std::nullopt;
    Result<std::optional<Vehicle>> in = ped_vehicle(*boss);
    if (in.is_error() || !in.value())
        return std::nullopt;
    return in.value()->object();
}

// 9 m behind the world vehicle whose distance to the boss is nearest 70 m.
std::optional<Vec3> behind_traffic(const Vec3& boss) {
    const std::optional<u64> own = boss_vehicle_object();
    std::optional<Vec3> best;
    float best_gap = 0;
    for (const Vehicle& v : all_vehicles()) {
        if (own && v.object() == *own)
            continue;
        Result<Vec3> at = vehicle_position(v);
        if (at.is_error())
            continue;
        const Vec3 p = at.value();
        const float d = math::distance(p, boss);
        // Written as negated ranges so that a NaN distance or height is rejected too.
        if (!(d >= kTrafficNearM && d <= kTrafficFarM) || !(abs_f(p.z - boss.z) <= kTrafficHeightM))
            continue;
        const float gap = abs_f(d - kTrafficIdealM);
        // A vehicle 80 m away has a gap of 10 and loses to one at 65 m with a gap of 5; on a tie
        // the first stays.
        if (best && !(gap < best_gap))
            continue;
        Result<float> h = vehicle_heading(v);
        const float a = h.is_ok() ? h.value() : 0.0f;
        // Heading a points along (-sin a, cos a), so adding the sine and subtracting the cosine
        // steps backward. An unreadable heading counts as 0, which puts the point 9 m toward lower
        // y.
        const float x = p.x + fast_sin(a) * kBehindTrafficM, y = p.y - fast_cos(a) * kBehindTrafficM;
        best = Vec3{x, y, ground_z_at(x, y, p.z)};
        best_gap = gap;
    }
    return best;
}

} // namespace

StartPoint car_start_point(ModCell& context, const Vec3& boss, u64 seed) {
    std::optional<RoadNode> first;
    for (float r : kStartRadii) {
        for (u32 j = 0; j < kRingHeadings; ++j) {
            const std::optional<RoadNode> node = node_at(context, ring_point(boss, r, seeded_heading(seed, j)), boss.z,
                                                         gb::kRoadNodesAll);
            if (!node)
                continue;
            const Vec3& p = node->position;
            // Measured again from the node, since the nearest node can lie far from the ring point
            // that found it.
            const float d = math::distance(p, boss);
            if (!(d >= kStartNearM && d <= kStartFarM) || !(abs_f(p.z - boss.z) <= kStartHeightM) || flooded(*node))
                continue;
            const float toward = fast_atan2(p.x, p.y, boss.x, boss.y);
            // The sine shifted by a quarter turn is a cosine, so this holds when the road heading
            // is within 90 degrees of the direction to the boss. No angle wrapping is needed.
            if (fast_sin(node->heading - toward + kPi / 2) >= 0) {
                log_fmt("vellmark: car starts on the road {:.0} m out at ({:.0}, {:.0}, {:.1}) heading {:.0} (facing "
                        "player)",
                        d, p.x, p.y, p.z, node->heading);
                return {{p.x, p.y, p.z + kNodeAboveM}, node->heading};
            }
            // Kept while the scan goes on through all rings, so a node facing the boss on a later
            // ring still wins over this one.
            if (!first)
                first = node;
        }
    }
    if (first) {
        const Vec3 at{first->position.x, first->position.y, first->position.z + kNodeAboveM};
        log_fmt("vellmark: car starts on the road {:.0} m out at ({:.0}, {:.0}, {:.1}) turned toward player",
                math::distance(first->position, boss), at.x, at.y, at.z);
        return {at, fast_atan2(at.x, at.y, boss.x, boss.y)};
    }
    Vec3 at;
    if (std::optional<Vec3> behind = behind_traffic(boss)) {
        at = *behind;
    } else {
        // A seed of 700 leaves 72, which is a heading of 0.72 radians.
        at = ring_point(boss, kLastResortM, static_cast<float>(seed % kLastResortHeadings) / 100.0f);
        at.z = ground_z_at(at.x, at.y, boss.z);
    }
    log_fmt("vellmark: no road node 45-110 m out: car starts at ({:.0}, {:.0})", at.x, at.y);
    return {at, fast_atan2(at.x, at.y, boss.x, boss.y)};
}

std::optional<Vec3> reposition_on_road_ahead(ModCell& context, const Vehicle& vehicle, const Ped& driver,
                                             std::span<const SeatedPassenger> passengers, const Vec3& target, u64 seed) {
    std::optional<StartPoint> place;
    for (float r : kAheadRadii) {
        // The loop also ends once a place is set, so the first fitting node is taken. The road's
        // own direction plays no part here, as the car is turned to the target.
        for (u32 j = 0; j < kRingHeadings && !place; ++j) {
            const std::optional<RoadNode> node = node_at(context, ring_point(target, r, seeded_heading(seed, j)),
                                                         target.z, gb::kRoadNodesAll);
            if (!node)
                continue;
            const Vec3& p = node->position;
            const float d = math::distance(p, target);
            if (!(d >= kAheadNearM && d <= kAheadFarM) || !(abs_f(p.z - target.z) <= kAheadHeightM) || flooded(*node))
                continue;
            const Vec3 at{p.x, p.y, p.z + kNodeAboveM};
            place = StartPoint{at, fast_atan2(at.x, at.y, target.x, target.y)};
        }
        if (place)
            break;
    }
    // Last chance for a place, and the last return before anything is touched.
    if (!place) {
        const std::optional<DropOff> drop = drop_off_point_near(target);
        if (!drop)
            return std::nullopt;
        place = StartPoint{drop->position, drop->heading};
    }
    // The old task goes first so that it does not drive the car while it is being moved. The new
    // drive order comes last, when the driver has been put back in his seat.
    clear_ped_tasks(context, driver);
    (void)set_position(vehicle, place->position);
    (void)set_heading(vehicle, place->heading);
    (void)set_velocity(vehicle, {});
    set_vehicle_on_wheels(context, vehicle);
    (void)set_vehicle_engine(vehicle, true);
    // A failed read counts as not seated, so that ped is seated again.
    auto sits_in = [&](const Ped& ped) {
        Result<std::optional<Vehicle>> in = ped_vehicle(ped);
        return in.is_ok() && in.value() && *in.value() == vehicle;
    };
    if (!sits_in(driver))
        (void)seat_ped(driver, vehicle, std::nullopt);
    // The driver's seat is passed as no seat index, the same way the driver is seated above.
    for (const SeatedPassenger& p : passengers)
        if (!sits_in(p.ped))
            (void)seat_ped(p.ped, vehicle, p.seat.is_driver() ? std::nullopt : std::optional<u8>(p.seat.index));
    (void)task_drive_to(driver, vehicle, target, kAheadSpeed, gb::kStyleRepositioned, kAheadStopM);
    // The writes above are not checked, so this is the chosen place and no proof that the car
    // arrived there.
    return place->position;
}

Vec3 drive_target(ModCell& context, const Vec3& from, const Vec3& goal) {
    const float d = math::distance(from, goal);
    // When no major node is found by a near goal, the fan below is tried as well.
    if (d <= kTargetNodeWithinM)
        if (std::optional<RoadNode> node = road_node_near(context, goal, gb::kRoadNodesMajor))
            return node->position;
    // The divisor is at least 1, so a start on top of the goal does not divide by zero.
    const float scale = 1.0f / (d > 1.0f ? d : 1.0f);
    const Vec3 u{(goal.x - from.x) * scale, (goal.y - from.y) * scale, (goal.z - from.z) * scale};
    // The first step length with a usable node decides; gains are compared only among the five
    // turns of that step, and 350 m is tried before the others.
    for (float step : kFanSteps) {
        // Never past the goal: with 200 m left, a 350 m step becomes 200.
        const float s = step < d ? step : d;
        std::optional<Vec3> best;
        float best_gain = 0;
        for (const Turn& t : kFanTurns) {
            const float ux = u.x * t.cos - u.y * t.sin, uy = u.x * t.sin + u.y * t.cos;
            const Vec3 ahead{from.x + ux * s, from.y + uy * s, from.z + u.z * s};
            const std::optional<RoadNode> node = node_at(context, ahead, from.z, gb::kRoadNodesMajor);
            if (!node)
                continue;
            // With the goal 1000 m away, a node 700 m from it gains 300. The least gain keeps legs
            // from leading backward, and the least distance from the car keeps a leg from ending
            // where it starts.
            const float gain = d - math::distance(node->position, goal);
            if (!(gain >= kFanGainM) || !(math::distance(node->position, from) >= kFanAwayM))
                continue;
            if (!best || gain > best_gain) {
                best = node->position;
                best_gain = gain;
            }
        }
        if (best)
            return *best;
    }
    // No usable node, so this point may lie off the road; only its height is fitted to the ground.
    const float s = d < kStraightLegM ? d : kStraightLegM;
    const float x = from.x + u.x * s, y = from.y + u.y * s;
    return {x, y, ground_z_at(x, y, from.z)};
}

} // namespace ormel
