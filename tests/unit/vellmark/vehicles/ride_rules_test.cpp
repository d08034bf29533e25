// The rules of rides that need no world: arrival, braking, the helicopter descent
// nudge, the prompt texts and the detour around restricted air zones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ormel-rt/text/format.h"
#include "vellmark/vehicles/braking.h"
#include "vellmark/vehicles/no_fly_zones.h"
#include "vellmark/vehicles/ride_prompts.h"
#include "vellmark/vehicles/ride_support.h"
#include "vellmark/vehicles/ring_geometry.h"

namespace ormel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void expect_near(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(RideRules, ClassifyArrival) {
    const Vec3 goal{100, 100, 10};
    const Vec3 far_ref{300, 300, 10};
    const struct {
        const char* what;
        Vec3 position, reference;
        Arrival want;
    } cases[] = {
        {"18 m away on the flat", {118, 100, 10}, far_ref, Arrival::Arrived},
        {"18.5 m away", {118.5f, 100, 10}, far_ref, Arrival::Moving},
        {"4 m below", {110, 100, 6}, far_ref, Arrival::Arrived},
        {"4.5 m above", {110, 100, 14.5f}, far_ref, Arrival::Moving},
        // A distance that is no finite positive number counts as within; a height does not.
        {"a position that is not a number", {kNaN, 100, 10}, far_ref, Arrival::Arrived},
        {"an infinite distance", {kInf, 100, 10}, far_ref, Arrival::Arrived},
        {"a height that is not a number", {100, 100, kNaN}, far_ref, Arrival::Moving},
        // No progress: the goal is still by the reference.
        {"the goal 5 m from the reference", {200, 200, 10}, {105, 100, 12}, Arrival::NoProgress},
        {"the goal 5.5 m from the reference", {200, 200, 10}, {105.5f, 100, 10}, Arrival::Moving},
        {"the reference 3.5 m above the goal", {200, 200, 10}, {100, 100, 13.5f}, Arrival::Moving},
        {"the goal by the reference, the vehicle there too", {101, 100, 10}, {100, 101, 10}, Arrival::Arrived},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_arrival(c.position, c.reference, goal), c.want) << c.what;
}

TEST(RideRules, BrakingAtItsThresholds) {
    const struct {
        Vec3 v, want;
    } cases[] = {
        {{0.56f, 0, -1}, {0.252f, 0, -1}},      // faster than 0.55 m/s: slowed, still falling
        {{0.4f, -0.4f, 2}, {0.18f, -0.18f, 0}}, // 0.57 m/s over both axes: slowed, no climb
        {{0.3f, 0.45f, 2}, {0, 0, 0}},          // 0.54 m/s: stopped, no climb
        {{0, -0.16f, -3}, {0, 0, -3}},          // just above 0.15 m/s: stopped, still falling
        {{0.14f, 0, 4}, {0.14f, 0, 4}},         // slower: left as it is, climb and all
        {{0, 0, -20}, {0, 0, -20}},             // falling straight down is no speed to brake
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(format("{:?}", c.v));
        expect_near(braked_velocity(c.v), c.want);
    }
}

TEST(RideRules, DescentNudgeAtItsThresholds) {
    const Vec3 spot{0, 0, 0};
    const Vec3 still{};
    const struct {
        const char* what;
        Vec3 at, v;
        bool roof;
        std::optional<Vec3> want;
    } cases[] = {
        {"58.5 m off: left alone", {58.5f, 0, 30}, still, false, std::nullopt},
        // Far: toward the spot at 0.42 r (at most 14, 8 on a roof), down by the height band.
        {"58 m off, 30 m up", {58, 0, 30}, still, false, Vec3{-14 * 0.45f, 0, -3.6f * 0.35f}},
        {"30 m off, 20 m up", {30, 0, 20}, still, false, Vec3{-12.6f * 0.45f, 0, -2.2f * 0.35f}},
        {"30 m off, 20 m up, a roof", {30, 0, 20}, still, true, Vec3{-8 * 0.45f, 0, -2.2f * 0.35f}},
        {"20 m off, 11 m up: level", {0, 20, 11}, still, false, Vec3{0, -8.4f * 0.45f, 0}},
        {"86 m up: left alone", {20, 0, 86}, still, false, std::nullopt},
        {"0.6 m up, 20 m off: left alone", {20, 0, 0.6f}, still, false, std::nullopt},
        // Near (14 m or less): toward the spot by the offset, capped, steeper down high up.
        {"14 m off, 10 m up", {14, 0, 10}, still, false, Vec3{-6 * 0.48f, 0, -3.4f * 0.4f}},
        {"10 m off, 10 m up", {10, 0, 10}, still, false, Vec3{-5.6f * 0.48f, 0, -3.4f * 0.4f}},
        {"10 m off, 10 m up, a roof", {10, 0, 10}, still, true, Vec3{-3.5f * 0.48f, 0, -2.5f * 0.4f}},
        {"10 m off, 12.5 m up", {10, 0, 12.5f}, still, false, Vec3{-5.6f * 0.48f, 0, -5.2f * 0.4f}},
        {"10 m off, 2.5 m up", {10, 0, 2.5f}, still, false, Vec3{-5.6f * 0.48f, 0, -2.0f * 0.4f}},
        {"10 m off, 2 m up", {10, 0, 2}, still, false, Vec3{-5.6f * 0.48f, 0, -1.2f * 0.4f}},
        // The velocity is blended, not replaced.
        {"10 m off, 10 m up, drifting",
         {10, 0, 10},
         {2, 1, 1},
         false,
         Vec3{2 + (-5.6f - 2) * 0.48f, 1 - 0.48f, 1 + (-3.4f - 1) * 0.4f}},
        // Settling: within 8 m and 1.5 m up, only slowed, never climbing.
        {"settling", {8, 0, 1.5f}, {2, -2, 1}, false, Vec3{0.6f, -0.6f, 0}},
        {"settling, sinking", {1, 1, 0.3f}, {0, 0, -1}, false, Vec3{0, 0, -0.3f}},
        {"8.5 m off and 1.4 m up: steered", {8.5f, 0, 1.4f}, still, false, Vec3{-4.76f * 0.48f, 0, -1.2f * 0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Vec3> got = heli_descent_velocity(c.at, c.v, spot, c.roof);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got)
            expect_near(*got, *c.want);
    }
}

TEST(RideRules, PromptTexts) {
    EXPECT_EQ(parachute_prompt_text(PromptStyle::Keyboard), "Hold F to jump");
    EXPECT_EQ(parachute_prompt_text(PromptStyle::PlayStation), "Hold Triangle to jump");
    EXPECT_EQ(parachute_prompt_text(PromptStyle::Xbox), "Hold Y to jump");
    const struct {
        PromptStyle style;
        VehicleClass c;
        const char* ride;
        const char* arrived;
    } cases[] = {
        {PromptStyle::Keyboard, VehicleClass::Car, "Tap F: ride. Hold F: drive.",
         "Your pickup is here (green blip). Tap F to ride, hold F to drive."},
        {PromptStyle::Xbox, VehicleClass::Plane, "Tap Y: ride. Hold Y: drive.",
         "Your pickup is here (green blip). Tap Y to ride, hold Y to drive."},
        {PromptStyle::PlayStation, VehicleClass::Boat, "Tap Triangle: ride. Hold Triangle: steer.",
         "Your pickup is here (green blip). Tap Triangle to ride, hold Triangle to steer."},
        {PromptStyle::Xbox, VehicleClass::Seaplane, "Tap Y: ride. Hold Y: steer.",
         "Your pickup is here (green blip). Tap Y to ride, hold Y to steer."},
        {PromptStyle::Keyboard, VehicleClass::Helicopter, "Tap F: ride. Hold F: fly.",
         "Your pickup is down (green blip). Tap F to ride, hold F to fly."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ride_prompt_text(c.style, c.c), c.ride);
        EXPECT_EQ(vehicle_arrived_text(c.style, "pickup", c.c), c.arrived);
    }
}

// Every leg of the path keeps out of every zone that does not hold the goal.
void expect_clear_of(const Vec3& start, const Detour& d, const Vec3& goal, std::span<const NoFlyZone> zones) {
    std::vector<Vec3> path = {start};
    path.insert(path.end(), d.points.begin(), d.points.end());
    path.push_back(goal);
    for (usize i = 0; i + 1 < path.size(); ++i)
        for (const NoFlyZone& z : zones) {
            if (math::distance_2d(goal, {z.x, z.y, 0}) < z.radius)
                continue;
            const Vec3 p = path[i], q = path[i + 1];
            const float dx = q.x - p.x, dy = q.y - p.y;
            float t = ((z.x - p.x) * dx + (z.y - p.y) * dy) / (dx * dx + dy * dy);
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            EXPECT_GE(math::distance_2d({p.x + dx * t, p.y + dy * t, 0}, {z.x, z.y, 0}), z.radius)
                << "leg " << i << " crosses " << z.name;
        }
}

TEST(RideRules, DetourAroundARestrictedZone) {
    const NoFlyZone zone[] = {{"Test Range", 0, 0, 300}};
    const Vec3 start{-2000, 10, 40}, goal{2000, -10, 80};
    const std::optional<Detour> d = route_around_no_fly_zones(start, goal, 0, zone);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->zone, "Test Range");
    ASSERT_FALSE(d->points.empty());
    for (const Vec3& p : d->points)
        EXPECT_EQ(p.z, 80.0f); // at the goal's height
    expect_clear_of(start, *d, goal, zone);

    // No detour: the leg misses the zone, the goal is inside it, the boss is wanted by
    // three stars or more, or the leg is short.
    EXPECT_FALSE(route_around_no_fly_zones({-2000, 400, 0}, {2000, 400, 0}, 0, zone));
    EXPECT_FALSE(route_around_no_fly_zones(start, {100, 0, 0}, 0, zone));
    EXPECT_TRUE(route_around_no_fly_zones(start, goal, 2, zone));
    EXPECT_FALSE(route_around_no_fly_zones(start, goal, 3, zone));
    EXPECT_FALSE(route_around_no_fly_zones({-330, 0, 0}, {-330, 39, 0}, 0, zone));
    EXPECT_FALSE(route_around_no_fly_zones({kNaN, 0, 0}, goal, 0, zone));
}

TEST(RideRules, DetoursOfTheMapsZones) {
    // Into the airport: its two circles hold the goal, so nothing is in the way.
    EXPECT_FALSE(route_around_no_fly_zones({-2000, 3000, 50}, {-2860, -320, 5}, 0));
    // Straight over the prison: it is named and flown around.
    const Vec3 start{-6302.5f, 2695, 60}, goal{-4000, 700, 30};
    const std::optional<Detour> d = route_around_no_fly_zones(start, goal, 1);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->zone, "Leonida State Prison");
    EXPECT_LE(d->points.size(), kMaxDetourPoints);
    expect_clear_of(start, *d, goal, kNoFlyZones);
}

TEST(RideRules, ADetourHasAtMostSixPoints) {
    // A wall of zones across the way: the path grows to its cap and stops there.
    std::vector<NoFlyZone> wall;
    for (int i = -6; i <= 6; ++i)
        wall.push_back({"Wall", 0, static_cast<float>(i) * 500, 300});
    const std::optional<Detour> d = route_around_no_fly_zones({-3000, 0, 0}, {3000, 0, 0}, 0, wall);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->points.size(), kMaxDetourPoints);
}

} // namespace
} // namespace ormel
