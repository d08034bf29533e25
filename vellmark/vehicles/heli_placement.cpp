/*
 * Picks where a helicopter appears and where it may set down, by walking rings of points around a
 * centre and taking the first one that passes. The ground search and the water search both gather
 * the positions of other vehicles once, then test point by point in the order of the radii given,
 * so a radius table is an order of preference. The functions for the boss and the waypoint supply
 * the radii and the height tolerance, try water first in sea mode and fall through to the ground
 * search. No result is kept between calls: a spot can become blocked later, which is why the final
 * function probes it again.
 */
#include "vellmark/vehicles/heli_placement.h"

#include <string>
#include <vector>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/vehicles/ring_geometry.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {

namespace {

constexpr float kSpawnOutM = 140.0f;
constexpr float kSpawnAboveM = 65.0f;
// The remainder is divided by 100, giving headings from 0.00 to 6.27, just short of a full turn in
// radians.
constexpr u64 kSpawnHeadings = 628;

constexpr float kTrafficSameVehicleM = 0.5f;
constexpr float kElevatedAboveM = 8.0f;
constexpr float kGroundFromM = 40.0f;
constexpr float kWaterAskAboveM = 0.5f;
constexpr float kUnevenM = 0.9f;
// Four offsets lie 5 m out along the axes and four at about 4.95 m on the diagonals, so together
// they sample a circle of roughly 5 m.
constexpr Vec3 kUnevenOffsets[] = {{5, 0, 0},       {-5, 0, 0},       {0, 5, 0},        {0, -5, 0},
                                   {3.5f, 3.5f, 0}, {-3.5f, 3.5f, 0}, {3.5f, -3.5f, 0}, {-3.5f, -3.5f, 0}};
constexpr float kPedClearM = 10.0f;
constexpr float kPropClearM = 6.0f;
constexpr float kTrafficClearM = 25.0f;
constexpr float kNearRoadRadii[] = {9, 18};
constexpr u32 kNearRoadHeadings = 8;
constexpr float kSkyFromM = 1.5f;
constexpr float kSkyToM = 60.0f;
constexpr float kRotorHeights[] = {2.6f, 5.6f};
constexpr float kRotorReachM = 7.5f;
constexpr u32 kRotorProbes = 8;
constexpr float kSpotAboveGroundM = 0.6f;

constexpr float kSeaAskZ = 5.0f;
constexpr float kSeaGroundFromM = 30.0f;
constexpr float kSeaDepthM = 1.2f;
constexpr float kSeaSpotAboveM = 0.5f;
constexpr float kSeaRoadAboveM = 1.0f;
constexpr float kSeaTrafficClearM = 22.0f;

constexpr float kBossSeaRadii[] = {30, 45, 65, 85, 110, 140};
constexpr float kBossStructureRadii[] = {12, 16, 21, 27, 34};
constexpr float kBossStructureToleranceM = 5.0f;
// The order is deliberate input to the search: 35 m is tried after 45, 60 and 80 m have failed,
// not first.
constexpr float kBossGroundRadii[] = {45, 60, 80, 35, 100, 120};
constexpr float kBossGroundToleranceM = 12.0f;
constexpr float kWaypointSeaRadii[] = {0, 20, 35, 55, 80, 110, 140};
constexpr float kWaypointRadii[] = {0, 15, 25, 35, 50, 70, 90, 120, 150};
constexpr float kWaypointToleranceM = 14.0f;

constexpr float kClearSkyFromM = 1.0f;
// These heights count from the finished spot, not from the ground. A land spot already sits 0.6 m
// up, so 2.0 and 5.0 m give the same 2.6 and 5.6 m as in the search; change them together with
// kSpotAboveGroundM.
constexpr float kClearRotorHeights[] = {2.0f, 5.0f};

std::optional<Entity> entity_of(const std::optional<Vehicle>& v) {
    if (!v)
        return std::nullopt;
    return v->entity();
}

// Where the world's other vehicles stand: every vehicle but the one to ignore.
std::vector<Vec3> traffic_points(const std::optional<Vehicle>& ignore) {
    // The ignored vehicle is recognised by its position. If that can't be read, it stays in the
    // list and counts as traffic.
    std::optional<Vec3> own;
    if (ignore) {
        Result<Vec3> p = vehicle_position(*ignore);
        if (p.is_ok())
            own = p.value();
    }
    std::vector<Vec3> out;
    for (const Vehicle& v : all_vehicles()) {
        Result<Vec3> p = vehicle_position(v);
        if (p.is_error())
            continue;
        // Any vehicle within half a metre of the ignored one's position is taken to be that
        // vehicle and dropped.
        if (own && math::distance(p.value(), *own) <= kTrafficSameVehicleM)
            continue;
        out.push_back(p.value());
    }
    return out;
}

// The distance includes height, so a car far below a roof can be out of range, and one exactly at
// the radius counts as within.
bool traffic_within(const std::vector<Vec3>& traffic, const Vec3& at, float radius) {
    for (const Vec3& t : traffic)
        if (math::distance(t, at) <= radius)
            return true;
    return false;
}

bool sky_blocked(const Vec3& at, float from_m, const std::optional<Entity>& ignore) {
    return probe_blocked({at.x, at.y, at.z + from_m}, {at.x, at.y, at.z + kSkyToM}, ignore);
}

// Something in the rotor's sweep: 8 probes outward at each height above `at`.
bool rotor_blocked(const Vec3& at, std::span<const float> heights, const std::optional<Entity>& ignore) {
    // With two heights this costs up to 16 probes, which is why it runs last, after the other
    // tests have thinned out the points.
    for (float h : heights) {
        const Vec3 hub{at.x, at.y, at.z + h};
        for (u32 i = 0; i < kRotorProbes; ++i)
            if (probe_blocked(hub, ring_point(hub, kRotorReachM, ring_heading(i, kRotorProbes)), ignore))
                return true;
    }
    return false;
}

bool live_ped_within(const Vec3& at, float radius) {
    Result<std::vector<Ped>> peds = peds_near(at, radius);
    if (peds.is_error())
        return false;
    // Bodies don't block a landing; one living ped is enough to do so. A failed query above counts
    // as nobody near.
    for (const Ped& p : peds.value())
        if (entity_alive(p))
            return true;
    return false;
}

bool prop_within(const Vec3& at, float radius) {
    Result<std::vector<Entity>> props = entities_in_radius(EntityKind::Object, at, radius);
    return props.is_ok() && !props.value().empty();
}

bool road_nearby(ModCell& context, const Vec3& at) {
    for (float r : kNearRoadRadii)
        for (u32 i = 0; i < kNearRoadHeadings; ++i)
            if (lies_on_road(context, ring_point(at, r, ring_heading(i, kNearRoadHeadings))))
                return true;
    return false;
}

// The first test the point fails, or Count when it passes; `ground` receives its ground.
LandingTest landing_test(ModCell& context, const Vec3& centre, const LandingSearch& search,
                         const std::optional<float>& around, const std::vector<Vec3>& traffic, const Vec3& p,
                         float& ground) {
    // The ground is looked for from 40 m above the centre, not from the centre's own height, so
    // that ground higher than the centre is found as well.
    const std::optional<float> g = ground_below(p.x, p.y, centre.z + kGroundFromM);
    if (!g)
        return LandingTest::Unloaded;
    ground = *g;
    // The negated comparison also turns down a height that is not a number, which would slip
    // through a plain greater-than.
    if (!(abs_f(*g - centre.z) <= search.tolerance_m))
        return LandingTest::Dz;
    if (water_surface_at({p.x, p.y, *g + kWaterAskAboveM}))
        return LandingTest::Water;
    // With ground at 12.0, a side at 12.8 passes and one at 13.0 fails. A side where no ground is
    // found fails as well.
    for (const Vec3& o : kUnevenOffsets) {
        const std::optional<float> h = ground_below(p.x + o.x, p.y + o.y, *g + kGroundFromM);
        if (!h || !(abs_f(*h - *g) < kUnevenM))
            return LandingTest::Uneven;
    }
    const Vec3 at{p.x, p.y, *g};
    if (live_ped_within(at, kPedClearM))
        return LandingTest::Ped;
    if (prop_within(at, kPropClearM))
        return LandingTest::Prop;
    // The point must rise more than 8 m over the ground around the search centre: with 20 m there,
    // a roof at 30 m is elevated and a terrace at 27 m is not. Elevated points skip the traffic
    // and near-road tests, since a street beside the building would otherwise rule out its roof.
    // Lying on a road itself still fails.
    const bool elevated = search.elevated && around && *g > *around + kElevatedAboveM;
    if (!elevated && traffic_within(traffic, at, kTrafficClearM))
        return LandingTest::Traffic;
    if (lies_on_road(context, at))
        return LandingTest::Road;
    if (!elevated && road_nearby(context, at))
        return LandingTest::NearRoad;
    const std::optional<Entity> ignore = entity_of(search.ignore);
    if (sky_blocked(at, kSkyFromM, ignore))
        return LandingTest::Sky;
    if (rotor_blocked(at, kRotorHeights, ignore))
        return LandingTest::Rotor;
    return LandingTest::Count;
}

std::string counters_text(const LandingRejections& counts) {
    std::string out = "[";
    // The numbers come out in the order of LandingTest, which the list of names in the log line of
    // the search has to match.
    for (usize i = 0; i < counts.size(); ++i) {
        if (i)
            out += ", ";
        out += format("{}", counts[i]);
    }
    return out + "]";
}

// The structure rule: off the road, with the ground around found and more than 8 m below.
bool up_on_structure(ModCell& context, const Vec3& p) {
    // A point on a raised road is thus not a structure, and the search treats it by the ordinary
    // ground rules.
    if (lies_on_road(context, p))
        return false;
    const std::optional<float> around = ground_height_around(p);
    return around && p.z > *around + kElevatedAboveM;
}

} // namespace

Vec3 heli_spawn_point(const Vec3& target, u64 seed) {
    // The same seed gives the same heading: a mixed value of 1000 leaves 372, so 3.72.
    const float a = static_cast<float>(mix(seed) % kSpawnHeadings) / 100.0f;
    Vec3 start = ring_point(target, kSpawnOutM, a);
    float z = target.z;
    if (const std::optional<float> t = terrain_height(start.x, start.y))
        z = higher_of(z, *t);
    // A target at 10 m with terrain at 32 m under the start gives 97 m; with both below sea level
    // the start is at 65 m. Without a terrain height the target's height decides.
    start.z = higher_of(z, 0.0f) + kSpawnAboveM;
    return start;
}

std::optional<Vec3> heli_landing_search(ModCell& context, const Vec3& centre, const LandingSearch& search,
                                        LandingRejections* rejections) {
    const std::vector<Vec3> traffic = traffic_points(search.ignore);
    std::optional<float> around;
    if (search.elevated)
        around = ground_height_around(centre);
    LandingRejections counts{};
    for (float r : search.radii) {
        // At radius 0 the headings share one point, so a single pass avoids testing and counting
        // it repeatedly.
        const u32 n = r == 0 ? 1 : kRingHeadings;
        for (u32 i = 0; i < n; ++i) {
            const Vec3 p = ring_point(centre, r, ring_heading(i, kRingHeadings));
            float ground = 0;
            const LandingTest failed = landing_test(context, centre, search, around, traffic, p, ground);
            if (failed == LandingTest::Count) {
                // On success the caller receives the counts of the points turned down before this
                // one.
                if (rejections)
                    *rejections = counts;
                return Vec3{p.x, p.y, ground + kSpotAboveGroundM};
            }
            // Count has returned above, so the index stays inside the array. The counter stops at
            // its maximum instead of wrapping to 0.
            u16& c = counts[static_cast<usize>(failed)];
            c = sat_add<u16>(c, 1);
        }
    }
    if (rejections)
        *rejections = counts;
    log_fmt("vellmark: landing search around ({:.0}, {:.0}, {:.1}): none; turned down {} (unloaded, dz, water, uneven, "
            "ped, prop, traffic, road, near road, sky, rotor)",
            centre.x, centre.y, centre.z, counters_text(counts));
    return std::nullopt;
}

std::optional<Vec3> sea_sparrow_water_spot(ModCell& context, float x, float y, std::span<const float> radii,
                                           const std::optional<Vehicle>& ignore) {
    const std::vector<Vec3> traffic = traffic_points(ignore);
    const std::optional<Entity> ignored = entity_of(ignore);
    const Vec3 centre{x, y, kSeaAskZ};
    for (float r : radii) {
        const u32 n = r == 0 ? 1 : kRingHeadings;
        for (u32 i = 0; i < n; ++i) {
            const Vec3 p = ring_point(centre, r, ring_heading(i, kRingHeadings));
            const std::optional<float> w = water_surface_at(p);
            if (!w)
                continue;
            const std::optional<float> g = ground_below(p.x, p.y, *w + kSeaGroundFromM);
            // The look down starts 30 m above the water, so a deck over it turns the point down as
            // shallow water does. With the surface at 0, a bed at -1.0 fails and one at -3.0
            // passes; no ground found counts as deep.
            if (g && *g >= *w - kSeaDepthM)
                continue;
            const Vec3 spot{p.x, p.y, *w + kSeaSpotAboveM};
            if (lies_on_road(context, {p.x, p.y, *w + kSeaRoadAboveM}) ||
                traffic_within(traffic, spot, kSeaTrafficClearM))
                continue;
            // The probes start from the surface, not from the spot half a metre higher, so the
            // heights mean the same as over land.
            const Vec3 surface{p.x, p.y, *w};
            if (sky_blocked(surface, kSkyFromM, ignored) || rotor_blocked(surface, kRotorHeights, ignored))
                continue;
            log_fmt("vellmark: Sea Sparrow open-water landing spot chosen at ({:.0}, {:.0}, {:.1})", spot.x, spot.y,
                    spot.z);
            return spot;
        }
    }
    return std::nullopt;
}

std::optional<Vec3> landing_spot_for_boss(ModCell& context, const Vec3& boss, bool sea_mode) {
    if (sea_mode)
        if (std::optional<Vec3> spot = sea_sparrow_water_spot(context, boss.x, boss.y, kBossSeaRadii, std::nullopt))
            return spot;
    if (up_on_structure(context, boss)) {
        // The 5 m tolerance keeps the points near the level he stands on, so the street below a
        // tall building is not taken for the structure.
        const LandingSearch on_it{kBossStructureRadii, kBossStructureToleranceM, true, std::nullopt};
        if (std::optional<Vec3> spot = heli_landing_search(context, boss, on_it)) {
            log_fmt("vellmark: the boss is up on a structure: landing spot on it at ({:.0}, {:.0}, {:.1})", spot->x,
                    spot->y, spot->z);
            return spot;
        }
        log_line("vellmark: the boss is up on a structure, no landing room on it: searching the ground around");
    }
    // Here elevated is off, so points on roofs must pass the traffic and near-road tests too. This
    // also serves as the fallback when the structure has no room.
    const LandingSearch ground{kBossGroundRadii, kBossGroundToleranceM, false, std::nullopt};
    return heli_landing_search(context, boss, ground);
}

std::optional<Vec3> heli_landing_near_waypoint(ModCell& context, const Vec3& point, const std::optional<Vehicle>& ignore,
                                               bool sea_mode) {
    if (sea_mode)
        if (std::optional<Vec3> spot = sea_sparrow_water_spot(context, point.x, point.y, kWaypointSeaRadii, ignore))
            return spot;
    // One search covers both cases: whether the point itself is up on a structure decides if the
    // elevated rules apply, while radii and tolerance stay the same.
    const LandingSearch search{kWaypointRadii, kWaypointToleranceM, up_on_structure(context, point), ignore};
    return heli_landing_search(context, point, search);
}

bool landing_spot_still_clear(const Vec3& spot, const std::optional<Vehicle>& ignore) {
    const std::optional<Entity> ignored = entity_of(ignore);
    // Just the sky and the rotor's sweep are probed again; ground, roads, peds and traffic are
    // not.
    return !sky_blocked(spot, kClearSkyFromM, ignored) && !rotor_blocked(spot, kClearRotorHeights, ignored);
}

} // namespace ormel
