// The stand-in game's map, through the library's own queries: terrain patches, boxes
// and roads answer the ground, water, terrain-height, probe, on-road and road-node
// queries consistently; vehicles drive, sail and fly by their kind, and a drive fault
// holds them or sends them the wrong way.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/unit/ormel/game/fixture_spawn.h"
#include "ormel-rt/engine/command.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/vehicles.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/world/probes.h"

namespace {

using namespace ormel;
using standin::TerrainKind;
namespace gb = game_build;
constexpr float kPi = 3.14159265f;

class StandInMap : public GameSpawnWorld {
protected:
    void SetUp() override {
        GameSpawnWorld::SetUp();
        game().add_terrain({0, 0, 100, 100, TerrainKind::Land, 2, 0});
        game().add_terrain({100, 0, 200, 100, TerrainKind::Unloaded, 3, 0});
        game().add_terrain({0, 100, 200, 200, TerrainKind::Water, 0, -12});
        game().add_box({{40, 40, 2}, {60, 60, 20}}); // a roof 18 m up
    }
    std::optional<float> ground(float x, float y, float from) { return ground_height({x, y, from}).value(); }
    std::optional<float> water(float x, float y) {
        const GroundZ w = script_ground_z({x, y, 5}).value();
        return w.found ? std::optional<float>(w.z) : std::nullopt;
    }
    std::optional<ProbeHit> probe(const Vec3& a, const Vec3& b, u32 flags = gb::kProbeMap) {
        return shape_probe(a, b, flags, std::nullopt).value();
    }
    Vec3 at(const standin::EntityRef& e) {
        const standin::Vec p = game().position(e);
        return {p.x, p.y, p.z};
    }
};

TEST_F(StandInMap, TheQueriesAgreeOnTheTerrain) {
    const struct {
        const char* what;
        float x, y;
        std::optional<float> ground, water;
        float height; // the terrain-height function
    } cases[] = {
        {"land", 10, 10, 2.0f, std::nullopt, 2},
        {"ground not loaded", 150, 50, std::nullopt, std::nullopt, 3},
        {"open water", 50, 150, -12.0f, 0.0f, 0},
        {"the roof", 50, 50, 20.0f, std::nullopt, 2},
        {"off the map", 500, 500, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ground(c.x, c.y, 100), c.ground);
        EXPECT_EQ(water(c.x, c.y), c.water);
        EXPECT_EQ(height_at(c.x, c.y).value(), c.height);
        // A probe straight down stops where the ground query says the ground is.
        const std::optional<ProbeHit> down = probe({c.x, c.y, 100}, {c.x, c.y, -100});
        EXPECT_EQ(down.has_value(), c.ground.has_value());
        if (down && c.ground) {
            EXPECT_EQ(down->position.z, *c.ground);
        }
    }
    // Below the roof's top the ground is the land under it; from the side the wall stops
    // a map probe, and only a map probe.
    EXPECT_EQ(ground(50, 50, 10), 2.0f);
    const std::optional<ProbeHit> wall = probe({30, 50, 10}, {70, 50, 10});
    ASSERT_TRUE(wall.has_value());
    EXPECT_EQ(wall->position, (Vec3{40, 50, 10}));
    EXPECT_EQ(wall->normal, (Vec3{-1, 0, 0}));
    EXPECT_FALSE(probe({30, 50, 10}, {70, 50, 10}, gb::kProbeVehicles | gb::kProbeObjects).has_value());
}

TEST_F(StandInMap, RoadsHaveANodeEveryTenMetresHeadingAlongThem) {
    game().add_road({{{0, 0, 2}, {25, 0, 2}, {25, 30, 2}}, false});
    game().add_road({{{0, 50, 2}, {0, 90, 2}}, true});
    const std::vector<standin::RoadNodeSpec> nodes = game().road_nodes();
    ASSERT_EQ(nodes.size(), 4u + 3u + 5u);
    EXPECT_NEAR(nodes[1].position.x, 25.0f / 3, 1e-4f);
    EXPECT_FLOAT_EQ(nodes[1].heading, -kPi / 2); // east
    EXPECT_EQ(nodes[3].position, (standin::Vec{25, 0, 2}));
    EXPECT_FLOAT_EQ(nodes[4].heading, 0.0f); // then north
    EXPECT_EQ(nodes[6].position, (standin::Vec{25, 30, 2}));
    EXPECT_FALSE(nodes[6].major);
    EXPECT_TRUE(nodes[7].major);

    // Type 0 answers any road, type 1 the major ones only.
    EXPECT_EQ(nearest_road_node(context(), {20, 10, 2}, gb::kRoadNodesAll).value()->position, (Vec3{25, 10, 2}));
    EXPECT_EQ(nearest_road_node(context(), {20, 10, 2}, gb::kRoadNodesMajor).value()->position, (Vec3{0, 50, 2}));

    const struct {
        Vec3 p;
        Tristate on;
    } points[] = {
        {{10, 4, 2}, Tristate::Yes},   {{10, 6, 2}, Tristate::No},   {{10, 0, 5}, Tristate::Yes},
        {{10, 0, 5.5f}, Tristate::No}, {{28, 15, 2}, Tristate::Yes}, {{50, 50, 20}, Tristate::No},
    };
    for (const auto& c : points)
        EXPECT_EQ(is_point_occupied(context(), c.p).value(), c.on) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST_F(StandInMap, VehiclesMoveByTheirKind) {
    standin::ModelSpec boat_model;
    boat_model.hash = 0xB0A7;
    boat_model.kind = standin::ModelKind::Vehicle;
    boat_model.vehicle = standin::VehicleKind::Boat;
    game().add_model(boat_model);
    standin::ModelSpec heli_model = boat_model;
    heli_model.hash = 0xAE11;
    heli_model.vehicle = standin::VehicleKind::Helicopter;
    game().add_model(heli_model);
    const auto crewed = [&](u64 model, const standin::Vec& p) {
        const standin::EntityRef v = game().spawn(standin::Kind::Vehicle, {p, 0, {}, 100, 100, true, model});
        const standin::EntityRef d = game().spawn(standin::Kind::Ped, {p});
        game().put_in_seat(d, v, -1);
        return std::pair{v, d};
    };
    const auto [car, driver] = crewed(kCarModel, {50, 20, 2.5f});
    const auto [boat, captain] = crewed(0xB0A7, {50, 180, 0.4f});
    const auto [heli, pilot] = crewed(0xAE11, {10, 80, 40});
    // The car heads for the sea, the boat for the land, the helicopter down onto the roof.
    ASSERT_TRUE(drive_to_point(context(), ped(driver), vehicle(car), {50, 150, 0}, 10, 2, 0).value());
    ASSERT_TRUE(boat_drive_to(context(), ped(captain), vehicle(boat), {50, 20, 2}, 10, 2).value());
    ASSERT_TRUE(heli_fly_to_and_land(context(), ped(pilot), vehicle(heli), {50, 50, 20}, 8).value());
    for (int i = 0; i < 300; ++i)
        frame(100);
    // Each stops where it can go no further: the car at the shore, on the ground; the boat
    // where the water ends, on it; the helicopter on the roof.
    EXPECT_NEAR(at(car).y, 100, 1.0f);
    EXPECT_LE(at(car).y, 100);
    EXPECT_FLOAT_EQ(at(car).z, 2.5f);
    EXPECT_NEAR(at(boat).y, 100, 1.0f);
    EXPECT_GE(at(boat).y, 100);
    EXPECT_FLOAT_EQ(at(boat).z, 0.4f);
    EXPECT_NEAR(at(heli).x, 50, 4);
    EXPECT_NEAR(at(heli).y, 50, 4);
    EXPECT_FLOAT_EQ(at(heli).z, 20.5f);
    EXPECT_EQ(game().task_of(pilot).status, 7u);
    EXPECT_EQ(game().position(driver), game().position(car)); // the driver rides along

    // A flight that does not land ends hovering at its point.
    ASSERT_TRUE(heli_fly_to(context(), ped(pilot), vehicle(heli), {50, 50, 60}, 8, -1).value());
    for (int i = 0; i < 100; ++i)
        frame(100);
    EXPECT_NEAR(at(heli).z, 60, 0.5f);
    EXPECT_EQ(game().velocity(heli), (standin::Vec{}));
}

TEST_F(StandInMap, ADriveFaultHoldsTheCarOrSendsItTheWrongWay) {
    const standin::EntityRef car = game().spawn(standin::Kind::Vehicle,
                                                {{50, 20, 2.5f}, 0, {}, 100, 100, true, kCarModel});
    const standin::EntityRef driver = game().spawn(standin::Kind::Ped, {{50, 20, 2.5f}});
    game().put_in_seat(driver, car, -1);
    game().set_drive_fault(car, standin::DriveFault::Blocked);
    ASSERT_TRUE(drive_to_point(context(), ped(driver), vehicle(car), {50, 80, 2}, 10, 2, 0).value());
    for (int i = 0; i < 20; ++i)
        frame(100);
    EXPECT_EQ(at(car), (Vec3{50, 20, 2.5f}));
    EXPECT_EQ(game().task_of(driver).status, 1u); // still running
    game().set_drive_fault(car, standin::DriveFault::WrongWay);
    for (int i = 0; i < 10; ++i)
        frame(100);
    EXPECT_NEAR(at(car).y, 10, 0.01f);
    game().set_drive_fault(car, standin::DriveFault::None);
    for (int i = 0; i < 100; ++i)
        frame(100);
    EXPECT_NEAR(at(car).y, 78, 0.01f);
    EXPECT_EQ(game().task_of(driver).status, 7u);
}

using StandInMapDeathTest = StandInMap;

// The orders carry what the game expects, or the stand-in stops.
TEST_F(StandInMapDeathTest, AnOrderTheGameWouldNotTakeStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const standin::EntityRef car = game().spawn(standin::Kind::Vehicle,
                                                {{50, 20, 2.5f}, 0, {}, 100, 100, true, kCarModel});
    const standin::EntityRef driver = game().spawn(standin::Kind::Ped, {{50, 20, 2.5f}});
    const Handle d = script_handle(entity(driver)).value();
    const Handle v = script_handle(entity(car)).value();
    const auto order = [&](float x, u64 model) {
        CommandArgs args;
        args.push(d).push(v).push(Vec3{x, 0, 0}).push_f32(10).push_u32(1).push_word(model).push_u32(0);
        args.push_f32(2).push_f32(10);
        call_command_at(game().hashed_handler_rva(gb::kHashDriveToPoint), args, 0);
    };
    EXPECT_DEATH(order(std::nanf(""), kCarModel), "drive_to_point: a value that is not a number");
    EXPECT_DEATH(order(1, 0x1234), "drive_to_point: the model word is not the vehicle's model");
}

} // namespace
