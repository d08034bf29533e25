// Where called vehicles start, land and float, searched on the small map: the landing
// tests one by one, helicopter spots around the boss (on the road, beside the building,
// on its roof, on ground that is not loaded, by the sea), boat starts on the water and
// car starts on the road, with each fallback when nothing fits.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/unit/vellmark/vehicles/vehicle_world.h"
#include "ormel-rt/text/format.h"
#include "vellmark/core/fast_sin.h"
#include "vellmark/vehicles/boat_placement.h"
#include "vellmark/vehicles/car_placement.h"
#include "vellmark/vehicles/heli_placement.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {
namespace {

class Placement : public VehicleWorld {};

// One point at a time through the landing tests: the first one it fails is counted.
TEST_F(Placement, EachLandingTestTurnsItsPointDown) {
    // A curb 1 m high, a high bridge over a bare lot, a parked car, a bystander.
    game().add_box({{50, -62, kGround}, {52, -38, kGround + 1}});
    game().add_box({{95, -65, 50}, {115, -45, 51}});
    game().spawn(standin::Kind::Vehicle, {{-150, -120, kGround + 0.5f}});
    game().spawn(standin::Kind::Ped, {{-150, -180, kGround + 1}});
    const struct {
        const char* what;
        Vec3 at;
        std::optional<LandingTest> fails; // none: it is the spot
    } cases[] = {
        {"open field", {-250, -300, kGround}, std::nullopt},
        {"ground not loaded", {300, -300, kGround}, LandingTest::Unloaded},
        {"up on the roof, asked from the street", {-60, -130, kGround}, LandingTest::Dz},
        {"shallow water", {0, 205, 0}, LandingTest::Water},
        {"by the curb", {47, -50, kGround}, LandingTest::Uneven},
        {"by a bystander", {-150, -172, kGround}, LandingTest::Ped},
        {"in the yard", {kYard.x, kYard.y + 4, kGround}, LandingTest::Prop},
        {"by a parked car", {-150, -100, kGround}, LandingTest::Traffic},
        {"on the road", {0, 2, kGround}, LandingTest::Road},
        {"10 m off the road", {-300, 10, kGround}, LandingTest::NearRoad},
        {"under the bridge", {105, -55, kGround}, LandingTest::Sky},
        {"6 m from the building", {-34, -130, kGround}, LandingTest::Rotor},
    };
    const float here[] = {0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LandingRejections counts{};
        const std::optional<Vec3> spot = heli_landing_search(context(), c.at, {here, 12, false, std::nullopt}, &counts);
        ASSERT_EQ(spot.has_value(), !c.fails.has_value());
        if (spot) {
            EXPECT_EQ(*spot, (Vec3{c.at.x, c.at.y, kGround + 0.6f}));
            continue;
        }
        LandingRejections want{};
        want[static_cast<usize>(*c.fails)] = 1;
        EXPECT_EQ(counts, want);
    }
}

TEST_F(Placement, AHelicopterCalledOnTheRoadLandsOffItAndClearOfEverything) {
    // A car parked where the first ring point would be.
    game().spawn(standin::Kind::Vehicle, {{0, 45, kGround + 0.5f}});
    place_boss({0, 0, kGround});
    const std::optional<Vec3> spot = landing_spot_for_boss(context(), boss_at(), false);
    ASSERT_TRUE(spot.has_value());
    EXPECT_FLOAT_EQ(spot->z, kGround + 0.6f);
    EXPECT_GT(std::fabs(spot->y), 18.0f + 5.0f); // neither on the road nor within 18 m of it
    EXPECT_GT(flat(*spot, {0, 45, 0}), 25.0f);   // nor by the parked car
    EXPECT_FALSE(lies_on_road(context(), *spot));
}

TEST_F(Placement, OnTheRoofTheSpotIsOnItWhenItFitsElseOnTheGround) {
    place_boss({-60, -130, kRoofZ});
    const std::optional<Vec3> on_roof = landing_spot_for_boss(context(), boss_at(), false);
    ASSERT_TRUE(on_roof.has_value());
    EXPECT_FLOAT_EQ(on_roof->z, kRoofZ + 0.6f);
    EXPECT_TRUE(logged(format("vellmark: the boss is up on a structure: landing spot on it at ({:.0}, {:.0}, {:.1})",
                              on_roof->x, on_roof->y, on_roof->z)));

    // A kiosk roof 10 m up with no room for a rotor: the ground around it is searched.
    game().add_box({{-205, 95, kGround}, {-195, 105, kGround + 10}});
    place_boss({-200, 100, kGround + 10});
    const std::optional<Vec3> below = landing_spot_for_boss(context(), boss_at(), false);
    ASSERT_TRUE(below.has_value());
    EXPECT_FLOAT_EQ(below->z, kGround + 0.6f);
    EXPECT_TRUE(logged("vellmark: the boss is up on a structure, no landing room on it: searching the ground around"));
}

TEST_F(Placement, NoSpotWhereTheGroundIsNotLoaded) {
    place_boss({290, -290, kGround});
    EXPECT_FALSE(landing_spot_for_boss(context(), boss_at(), false).has_value());
    EXPECT_TRUE(logged("vellmark: landing search around (290, -290, 2.0): none; turned down [96, 0, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0] (unloaded, dz, water, uneven, ped, prop, traffic, road, near road, sky, rotor)"));
}

TEST_F(Placement, TheSeaHelicopterFindsOpenWaterBeforeAnyGroundSpot) {
    place_boss({0, 195, kGround});
    const std::optional<Vec3> spot = landing_spot_for_boss(context(), boss_at(), true);
    ASSERT_TRUE(spot.has_value());
    // 30 m out along heading 0: past the shallow strip, over water 15 m deep.
    EXPECT_EQ(*spot, (Vec3{0, 225, 0.5f}));
    EXPECT_TRUE(logged("vellmark: Sea Sparrow open-water landing spot chosen at (0, 225, 0.5)"));
    // Without sea mode the beach is searched.
    const std::optional<Vec3> ground = landing_spot_for_boss(context(), boss_at(), false);
    ASSERT_TRUE(ground.has_value());
    EXPECT_FLOAT_EQ(ground->z, kGround + 0.6f);
}

TEST_F(Placement, ASpotStaysClearUntilSomethingIsOverIt) {
    const Vec3 spot{-250, -300, kGround + 0.6f};
    EXPECT_TRUE(landing_spot_still_clear(spot, std::nullopt));
    const standin::EntityRef parked = game().spawn(standin::Kind::Vehicle, {{-250, -305, kGround + 3}});
    EXPECT_FALSE(landing_spot_still_clear(spot, std::nullopt)); // in the rotor's sweep at 2 m
    EXPECT_TRUE(landing_spot_still_clear(spot, vehicle(parked)));
    game().set_fault("start_probe", standin::Fault::AnswerZero);
    EXPECT_FALSE(landing_spot_still_clear(spot, vehicle(parked))); // a probe that does not answer
}

TEST_F(Placement, TheHelicopterStartsHighAndOutOfSight) {
    for (u64 seed : {1u, 77u, 123456u}) {
        const Vec3 target{-250, -300, kGround};
        const Vec3 start = heli_spawn_point(target, seed);
        EXPECT_NEAR(flat(start, target), 140.0f, 0.5f);
        EXPECT_FLOAT_EQ(start.z, kGround + 65);
    }
    // Over the sea the terrain answers nothing: the target's height counts, never below 0.
    EXPECT_FLOAT_EQ(heli_spawn_point({0, 600, -3}, 5).z, 65.0f);
}

TEST_F(Placement, ABoatStartsOnOpenWaterWithWaterAllTheWay) {
    place_boss({0, 198, kGround});
    const float boat_radii[] = {0, 10, 20, 35, 50, 70};
    const std::optional<Vec3> delivery = open_water_spot(boss_at(), boat_radii);
    ASSERT_TRUE(delivery.has_value());
    EXPECT_EQ(*delivery, (Vec3{0, 218, 0.4f})); // the shallow strip is passed over
    const std::optional<Vec3> start = boat_water_run(*delivery);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, (Vec3{0, 278, 0.4f}));
    EXPECT_TRUE(logged("vellmark: boat starts 60 m out at (0, 278), water all the way"));

    // Standing in water a metre deep or more: the boss's own spot.
    place_boss({-50, 400, 0});
    EXPECT_EQ(open_water_spot(boss_at(), boat_radii), (Vec3{-50, 400, 0.4f}));
    // Inland there is none.
    place_boss({0, -300, kGround});
    EXPECT_FALSE(open_water_spot(boss_at(), boat_radii).has_value());
}

TEST_F(Placement, ShutInWaterHasNoRunAndTheBoatComesStraightThere) {
    // Water beyond the map's edge, with nothing but land and nothing around it.
    game().add_terrain({-440, -315, -410, -285, standin::TerrainKind::Water, 1.5f, -5});
    EXPECT_FALSE(boat_water_run({-425, -300, 1.9f}).has_value());
    EXPECT_TRUE(logged("vellmark: no water run to the boss's shore (0 open-water points around): the boat is brought "
                       "straight there"));
}

TEST_F(Placement, BoatLegsAndTheRouteAroundAnIsland) {
    const Crewed boat = crewed(kBoatModel, {0, 300, 0.4f});
    const Vehicle b = vehicle(boat.vehicle);
    EXPECT_TRUE(boat_leg_clear({0, 300, 0.4f}, {0, 600, 0.4f}, b));
    // A buoy in the way is an obstacle; the boat itself is not.
    const standin::EntityRef buoy = game().place_object(kCrateModel, {0, 450, 0.8f});
    EXPECT_FALSE(boat_leg_clear({0, 300, 0.4f}, {0, 600, 0.4f}, b));
    game().remove(buoy);
    EXPECT_EQ(boat_route_step({0, 300, 0.4f}, {0, 600, 0.4f}, b, false, 0), (Vec3{0, 600, 0.4f}));

    // An island between: the step goes round it and gains on the goal.
    game().add_terrain({-60, 420, 60, 480, standin::TerrainKind::Land, 3, 0});
    const Vec3 from{0, 300, 0.4f}, goal{0, 600, 0.4f};
    EXPECT_FALSE(boat_leg_clear(from, goal, b));
    const std::optional<Vec3> step = boat_route_step(from, goal, b, false, 0);
    ASSERT_TRUE(step.has_value());
    EXPECT_FLOAT_EQ(step->z, 0.0f); // on the water surface
    EXPECT_LE(flat(*step, goal), flat(from, goal) - 15);
    EXPECT_TRUE(boat_leg_clear(from, *step, b));
    // Stuck, it turns away from the heading it was going.
    const std::optional<Vec3> away = boat_route_step(from, goal, b, true, 0);
    ASSERT_TRUE(away.has_value());
    EXPECT_GT(std::fabs(std::atan2(-(away->x - from.x), away->y - from.y)), 0.7f);
}

TEST_F(Placement, ACarStartsOnTheRoadFacingTheBoss) {
    place_boss({0, -80, kGround});
    const StartPoint start = car_start_point(context(), boss_at(), 3);
    const float d = flat(start.position, boss_at());
    EXPECT_GE(d, 45.0f);
    EXPECT_LE(d, 110.0f);
    EXPECT_FLOAT_EQ(start.position.y, 0.0f);
    EXPECT_FLOAT_EQ(start.position.z, kGround + 0.5f);
    // Road A runs east; its nodes west of the boss face him.
    EXPECT_NEAR(start.heading, -kPi / 2, 1e-4f);
    EXPECT_LE(start.position.x, 0.0f);
    EXPECT_TRUE(logged_starting("vellmark: car starts on the road "));
}

TEST_F(Placement, ACarOnARoadThatFacesAwayIsTurnedTowardTheBoss) {
    game().add_road({{{960, 0, kGround}, {1200, 0, kGround}}, true});
    place_boss({900, -80, kGround});
    const StartPoint start = car_start_point(context(), boss_at(), 0);
    EXPECT_GE(start.position.x, 960.0f);
    const Vec3 to_boss{900 - start.position.x, -80 - start.position.y, 0};
    EXPECT_NEAR(start.heading, std::atan2(-to_boss.x, to_boss.y), 0.01f);
    EXPECT_TRUE(
        logged(format("vellmark: car starts on the road {:.0} m out at ({:.0}, {:.0}, {:.1}) turned toward player",
                      flat(start.position, boss_at()), start.position.x, start.position.y, start.position.z)));
}

TEST_F(Placement, WithoutARoadTheCarStartsBehindTrafficOrOutInTheOpen) {
    // The road by the boss is flooded.
    game().add_terrain({-100, -10, 100, 10, standin::TerrainKind::Water, kGround + 0.8f, kGround});
    place_boss({0, -80, kGround});
    // Far from the boss: 75 m at the seed's heading, facing him.
    const u64 seed = 314;
    const StartPoint open = car_start_point(context(), boss_at(), seed);
    EXPECT_NEAR(flat(open.position, boss_at()), 75.0f, 0.5f);
    EXPECT_NEAR(open.position.x, 0 - fast_sin(3.14f) * 75, 0.01f);
    EXPECT_TRUE(logged(
        format("vellmark: no road node 45-110 m out: car starts at ({:.0}, {:.0})", open.position.x, open.position.y)));

    // Two cars out there: 9 m behind the one nearest 70 m, facing the boss.
    game().spawn(standin::Kind::Vehicle, {{-100, -80, kGround + 0.5f}});
    game().spawn(standin::Kind::Vehicle, {{0, -152, kGround + 0.5f}, kPi / 2}); // 72 m out, heading west
    const StartPoint behind = car_start_point(context(), boss_at(), seed);
    EXPECT_NEAR(behind.position.x, 9.0f, 0.05f);
    EXPECT_NEAR(behind.position.y, -152.0f, 0.05f);
    EXPECT_NEAR(behind.heading, std::atan2(-(0 - 9.0f), -80 - -152.0f), 0.01f);
}

TEST_F(Placement, ACarThatDroveOffIsPutBackOnTheRoadAhead) {
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    const standin::EntityRef rider = game().spawn(standin::Kind::Ped, {{-250, -300, kGround}});
    const SeatedPassenger riders[] = {{Seat::passenger(1), ped(rider)}};
    ASSERT_TRUE(set_velocity(vehicle(car.vehicle), {5, 0, 0}).is_ok());
    const Vec3 target{40, -40, kGround};
    const std::optional<Vec3> at = reposition_on_road_ahead(context(), vehicle(car.vehicle), ped(car.driver), riders,
                                                            target, 0);
    ASSERT_TRUE(at.has_value());
    EXPECT_FLOAT_EQ(at->y, 0.0f);
    EXPECT_FLOAT_EQ(at->z, kGround + 0.5f);
    const float d = flat(*at, target);
    EXPECT_GE(d, 25.0f);
    EXPECT_LE(d, 65.0f);
    expect_near(vec(game().position(car.vehicle)), *at);
    EXPECT_EQ(vec(game().velocity(car.vehicle)), (Vec3{}));
    EXPECT_TRUE(game().engine_on(car.vehicle));
    EXPECT_EQ(game().seat_of(rider), std::optional<std::int32_t>(1));
    const standin::Task task = game().task_of(car.driver);
    EXPECT_EQ(task.kind, standin::TaskKind::DriveTo);
    EXPECT_EQ(task.flags, 0x40022Fu);
    EXPECT_FLOAT_EQ(task.speed, 15.0f);
    EXPECT_FLOAT_EQ(task.stop_within, 6.0f);

    // Far out at sea there is neither a road nor a dry spot: nothing moves.
    const standin::Vec before = game().position(car.vehicle);
    EXPECT_FALSE(
        reposition_on_road_ahead(context(), vehicle(car.vehicle), ped(car.driver), {}, {0, 600, 0}, 0).has_value());
    EXPECT_EQ(game().position(car.vehicle), before);
}

TEST_F(Placement, TheNextLegFollowsTheMajorRoads) {
    // Within 450 m: the major-road node by the goal, even beside the minor road.
    EXPECT_EQ(drive_target(context(), {-250, -300, kGround}, {150, -120, kGround}), (Vec3{150, 0, kGround}));
    // Far: a node of the fan ahead that gains on the goal.
    const Vec3 from{-380, -380, kGround}, goal{2000, 0, kGround};
    const Vec3 leg = drive_target(context(), from, goal);
    EXPECT_FLOAT_EQ(leg.y, 0.0f);
    EXPECT_GE(flat(from, goal) - flat(leg, goal), 25.0f);
    // Out at sea there is no road: 300 m straight on.
    const Vec3 sea = drive_target(context(), {0, 300, 0}, {0, 2000, 0});
    EXPECT_NEAR(sea.y, 600.0f, 0.01f);
}

} // namespace
} // namespace ormel
