/*
 * Bends a straight leg around circular zones by adding points to a path until no segment long
 * enough to check runs into one, or the path is full. Each pass takes the first segment that hits
 * a zone, splits it at the cheapest point found around that zone and starts over from the
 * beginning, because the new halves can hit zones themselves. The geometry is flat; added points
 * take the goal's height. A zone holding the goal is left out of both the hit test and the cost.
 */
#include "vellmark/vehicles/no_fly_zones.h"

#include "ormel-rt/engine/engine_math.h"
#include "vellmark/vehicles/ring_geometry.h"

namespace ormel {

namespace {

constexpr u32 kWantedNoDetourAbove = 2;
constexpr float kShortLegM = 40.0f;
constexpr u32 kPasses = 8;
constexpr usize kLastInsertAt = 7; // path points before the last insertion
constexpr float kShortSegmentM = 5.0f;
constexpr float kDetourBeyondM = 220.0f;
constexpr float kDiagonalStretch = 1.15f;
constexpr float kDiagonal = 0.707f;
constexpr float kCloseToC = 1.0f;
constexpr float kCandidateNearEndM = 35.0f;
constexpr float kZoneMarginM = 40.0f;
constexpr float kInZoneCost = 50000.0f;

struct Flat {
    float x = 0, y = 0;
};

Flat operator+(Flat a, Flat b) { return {a.x + b.x, a.y + b.y}; }
Flat operator-(Flat a, Flat b) { return {a.x - b.x, a.y - b.y}; }
Flat operator*(Flat a, float k) { return {a.x * k, a.y * k}; }
float length(Flat a) { return math::sqrt(a.x * a.x + a.y * a.y); }
Flat flat(const Vec3& v) { return {v.x, v.y}; }

bool inside(const NoFlyZone& z, Flat p) { return length(p - Flat{z.x, z.y}) < z.radius; }

struct Hit {
    const NoFlyZone* zone = nullptr;
    float t = 0;
    Flat closest;
};

// The zone the segment runs into first along its length, of those not holding the goal.
Hit first_hit(Flat p, Flat q, std::span<const NoFlyZone> zones, Flat goal) {
    const Flat pq = q - p;
    const float len2 = pq.x * pq.x + pq.y * pq.y;
    Hit best;
    for (const NoFlyZone& z : zones) {
        if (inside(z, goal))
            continue;
        const Flat c{z.x, z.y};
        const Flat pc = c - p;
        // The division relies on the caller skipping segments under 5 m. From (0, 0) to (100, 0)
        // with a zone of radius 20 at (30, 10), t is 0.3 and the closest point (30, 0) lies 10 m
        // from the centre: a hit.
        float t = (pc.x * pq.x + pc.y * pq.y) / len2;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const Flat closest = p + pq * t;
        if (!inside(z, closest))
            continue;
        if (!best.zone || t < best.t)
            best = {&z, t, closest};
    }
    return best;
}

// The cheapest way round the hit zone between p and q.
Flat detour_point(Flat p, Flat q, const Hit& hit, std::span<const NoFlyZone> zones, Flat goal) {
    const Flat c{hit.zone->x, hit.zone->y};
    const Flat pq = q - p;
    const Flat d = pq * (1.0f / length(pq));
    const Flat n{-d.y, d.x};
    const float r = hit.zone->radius + kDetourBeyondM;
    // The corner points lie about 1.15 r out: for a radius of 560, r is 780, each axis gets about
    // 634 and the corner is about 897 m from the centre.
    const float rs = kDiagonal * kDiagonalStretch * r;
    Flat candidates[7];
    usize count = 0;
    candidates[count++] = c + n * r;
    candidates[count++] = c - n * r;
    const Flat out = hit.closest - c;
    // A leg through the centre has no usable outward direction, and dividing by its near-zero
    // length would throw the point far off.
    if (length(out) > kCloseToC)
        candidates[count++] = c + out * (r / length(out));
    candidates[count++] = c + (n - d) * rs;
    candidates[count++] = c + (Flat{0, 0} - n - d) * rs;
    candidates[count++] = c + (n + d) * rs;
    candidates[count++] = c + (d - n) * rs;

    const Flat* best = nullptr;
    float best_cost = 0;
    for (usize i = 0; i < count; ++i) {
        const Flat& k = candidates[i];
        const float to_p = length(k - p), to_q = length(k - q);
        if (to_p < kCandidateNearEndM || to_q < kCandidateNearEndM)
            continue;
        float cost = to_p + to_q;
        for (const NoFlyZone& z : zones)
            if (!inside(z, goal) && length(k - Flat{z.x, z.y}) < z.radius + kZoneMarginM) {
                // The penalty is added once, however many zones the point is in or near, and
                // outweighs ordinary flying distance, so a clear point wins over a shorter one in
                // a zone.
                cost += kInZoneCost;
                break;
            }
        if (!best || cost < best_cost) {
            best = &k;
            best_cost = cost;
        }
    }
    // When all candidates lie too near an end, the first side point is used regardless.
    return best ? *best : candidates[0];
}

} // namespace

std::optional<Detour> route_around_no_fly_zones(const Vec3& start, const Vec3& goal, u32 wanted_level,
                                                std::span<const NoFlyZone> zones) {
    if (wanted_level > kWantedNoDetourAbove || !(math::distance_2d(start, goal) >= kShortLegM))
        return std::nullopt;
    const Flat g = flat(goal);
    std::vector<Vec3> path = {start, goal};
    std::string_view first_zone;
    bool hit_any = false;
    for (u32 pass = 0; pass < kPasses; ++pass) {
        bool inserted = false;
        for (usize i = 0; i + 1 < path.size(); ++i) {
            const Flat p = flat(path[i]), q = flat(path[i + 1]);
            if (!(length(q - p) >= kShortSegmentM))
                continue;
            const Hit hit = first_hit(p, q, zones, g);
            if (!hit.zone)
                continue;
            if (!hit_any) {
                hit_any = true;
                first_zone = hit.zone->name;
            }
            const Flat k = detour_point(p, q, hit, zones, g);
            // Read before the insertion: at 7 the path has just grown to 8, so the loop ends after
            // six insertions at the latest.
            const usize before = path.size();
            path.insert(path.begin() + static_cast<std::ptrdiff_t>(i + 1), Vec3{k.x, k.y, goal.z});
            // A path of 8 points (6 detour points) takes no more.
            inserted = before < kLastInsertAt;
            break;
        }
        if (!inserted)
            break;
    }
    if (!hit_any)
        return std::nullopt;
    Detour detour;
    // Dropping the start and the goal leaves just the added points.
    detour.points.assign(path.begin() + 1, path.end() - 1);
    detour.zone = first_zone;
    return detour;
}

} // namespace ormel
