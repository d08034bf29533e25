// Drive and flight orders carried out by the moving stand-in: a car on the ground, a
// boat that stays on the water, the plain drive task where the game has no order
// command, and the helicopter landing control from the approach down to the
// touchdown, on open ground and on a roof.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/unit/vellmark/vehicles/vehicle_world.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "standin/game/layout/mod_commands.h"
#include "vellmark/vehicles/drive_orders.h"
#include "vellmark/vehicles/heli_placement.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {
namespace {

namespace gb = game_build;

class DriveOrders : public VehicleWorld {
protected:
    // Float arguments travel as raw bits in the low half of a wider word: 17.0f arrives as
    // 0x41880000. The cast to u32 drops the high half, and bit_cast reads the bits back without
    // converting the number.
    float word_f32(const standin::GameCall& c, usize i) { return std::bit_cast<float>(static_cast<u32>(c.args[i])); }
};

TEST_F(DriveOrders, ACarDrivesOnTheGroundAndStopsWithinItsRange) {
    // A raised lot on the way: the car follows the ground up and down again.
    game().add_terrain({-260, -260, -240, -240, standin::TerrainKind::Land, kGround + 1.5f, 0});
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    const Vec3 target{-250, -200, kGround};
    LandingOrders landing;
    // The 8 is the stopping range in metres; it comes back as word 10 of the order below.
    EXPECT_TRUE(issue_drive_order(ctx(), ped(car.driver), vehicle(car.vehicle), VehicleClass::Car, target, 8, landing));
    const std::vector<standin::GameCall> orders = game().calls_named("drive_to_point");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FLOAT_EQ(word_f32(orders[0], 6), 17.0f);
    EXPECT_EQ(orders[0].args[9], 0x1C422Fu);
    EXPECT_FLOAT_EQ(word_f32(orders[0], 10), 8.0f);

    float highest = 0;
    // Ten seconds of world time. The car has 100 m to the target less the 8 m range, and 92 m at
    // 17 m/s takes about 5.4 s, so it has long stopped when the loop ends.
    for (int i = 0; i < 100; ++i) {
        frame(100);
        highest = std::fmax(highest, game().position(car.vehicle).z);
    }
    // The lot is 1.5 m above the ground and the car's origin rides 0.5 m above whatever it stands
    // on, which makes 2.0. A lower maximum would mean it drove through the lot.
    EXPECT_FLOAT_EQ(highest, kGround + 2.0f);
    const Vec3 at = vec(game().position(car.vehicle));
    EXPECT_LE(flat(at, target), 8.0f);
    EXPECT_GT(flat(at, target), 7.9f); // it stops at the range, not at the point
    EXPECT_FLOAT_EQ(at.z, kGround + 0.5f);
    EXPECT_EQ(vec(game().velocity(car.vehicle)), (Vec3{}));
    EXPECT_EQ(game().task_of(car.driver).status, 7u);
}

TEST_F(DriveOrders, PlanesTakeTheCarOrderAndBoatsTheBoatOrder) {
    // The model is a car's on purpose: the order is chosen by the VehicleClass passed in, so no
    // plane model is needed.
    const Crewed plane = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    LandingOrders landing;
    issue_drive_order(ctx(), ped(plane.driver), vehicle(plane.vehicle), VehicleClass::Plane, {-250, -250, 2}, 6,
                      landing);
    EXPECT_EQ(game().calls_named("drive_to_point").size(), 1u);

    // The boat heads for a point up the beach and stops where the water ends.
    const Crewed boat = crewed(kBoatModel, {0, 300, 0.4f});
    issue_drive_order(ctx(), ped(boat.driver), vehicle(boat.vehicle), VehicleClass::Boat, {0, 150, kGround}, 5, landing);
    const std::vector<standin::GameCall> orders = game().calls_named("boat_drive_to");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FLOAT_EQ(word_f32(orders[0], 11), 14.0f);
    EXPECT_FLOAT_EQ(word_f32(orders[0], 13), 5.0f);
    // Fifteen seconds at 14 m/s would be 210 m, far more than the 100 m to the shore.
    for (int i = 0; i < 150; ++i)
        frame(100);
    const Vec3 at = vec(game().position(boat.vehicle));
    // The water ends at y = 200. The range of 5 m around y = 150 would have let the boat go on to
    // 155, so it is the shore that stops it.
    EXPECT_GE(at.y, 200.0f);
    EXPECT_LT(at.y, 202.0f);
    EXPECT_FLOAT_EQ(at.z, 0.4f);
}

TEST_F(DriveOrders, NothingThatIsNotANumberReachesTheGame) {
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LandingOrders landing;
    // Clearing the record here means that the empty lists below speak only of the two orders that
    // follow.
    game().clear_calls();
    EXPECT_FALSE(
        issue_drive_order(ctx(), ped(car.driver), vehicle(car.vehicle), VehicleClass::Car, {nan, 0, 0}, 8, landing));
    // The second order has a good target but a range that is not a number, which must be refused
    // just the same.
    EXPECT_FALSE(
        issue_drive_order(ctx(), ped(car.driver), vehicle(car.vehicle), VehicleClass::Boat, {0, 0, 0}, nan, landing));
    EXPECT_TRUE(game().calls_named("drive_to_point").empty());
    EXPECT_TRUE(game().calls_named("boat_drive_to").empty());
    // The plain drive task is checked too, because a refused order must not slip through by way of
    // the fallback.
    EXPECT_TRUE(game().calls_named("task_drive_to").empty());
}

TEST_F(DriveOrders, WithoutTheOrderCommandTheCarGetsThePlainDriveTask) {
    standin::GameOptions options;
    // Taking this one command out of the game is what sends the car order down its fallback path.
    options.missing_commands.push_back(gb::kHashDriveToPoint);
    // This replaces the fixture's game, so the cell and both models are set up again before
    // crewed() spawns from them.
    make_game(options);
    context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
    game().add_model({kPedModel, standin::ModelKind::Ped});
    game().add_model({kCarModel, standin::ModelKind::Vehicle});
    const Crewed car = crewed(kCarModel, {0, 0, 0});
    LandingOrders landing;
    EXPECT_TRUE(
        issue_drive_order(ctx(), ped(car.driver), vehicle(car.vehicle), VehicleClass::Car, {0, 80, 0}, 6, landing));
    const standin::Task task = game().task_of(car.driver);
    EXPECT_EQ(task.kind, standin::TaskKind::DriveTo);
    EXPECT_EQ(task.flags, 0x104083u);
    EXPECT_FLOAT_EQ(task.speed, 17.0f);
    EXPECT_FLOAT_EQ(task.stop_within, 6.0f);
    // Six seconds at 17 m/s is 102 m, enough for the 74 m to the edge of the 6 m range before y =
    // 80.
    for (int i = 0; i < 60; ++i)
        frame(100);
    EXPECT_LE(game().position(car.vehicle).y, 80.0f);
    EXPECT_GE(game().position(car.vehicle).y, 74.0f);
}

// The landing control once a second, the world in 100 ms frames between.
struct Landing {
    std::vector<LandingPhase> phases; // as they changed
    u64 down_after_ms = 0;            // 0: never down
};

// land_at() flies a complete landing and reports how it went; the tests that look at a single
// decision call the landing functions directly and place the helicopter themselves.
class HeliLanding : public VehicleWorld {
protected:
    Landing land_at(const Vec3& spot, u64 limit_ms) {
        // The fixed seed gives the same starting point on every run, high up and well away from
        // the spot.
        const Vec3 start = heli_spawn_point(spot, 11);
        const Crewed heli = crewed(kHeliModel, start);
        // One object serves the whole landing, since the phase and the time of the touchdown order
        // are remembered in it from call to call.
        LandingOrders orders;
        Landing out;
        u64 t = 0;
        drive(
            limit_ms,
            [&] {
                // Once down, no more orders go out, but the world runs on to the limit, so the
                // tests see where the helicopter comes to rest.
                if (out.down_after_ms)
                    return;
                heli_descend_touchdown(ctx(), ped(heli.driver), vehicle(heli.vehicle), spot, orders);
                // Only changes are noted, so a fall back to an earlier phase would show up as an
                // extra entry.
                if (out.phases.empty() || out.phases.back() != orders.phase)
                    out.phases.push_back(orders.phase);
                // Zero is reserved for never, so a touchdown seen on the very first call is
                // recorded as 1.
                if (heli_touched_down(vehicle(heli.vehicle), false))
                    out.down_after_ms = t ? t : 1;
                t += 1000;
            },
            100);
        heli_ = heli;
        return out;
    }
    Crewed heli_;
};

TEST_F(HeliLanding, OnOpenGroundItApproachesDescendsAndTouchesDown) {
    const Vec3 spot{-250, -300, kGround + 0.6f};
    const Landing l = land_at(spot, 90000);
    // The exact list rules out a skipped phase as well as a return to an earlier one.
    EXPECT_EQ(l.phases,
              (std::vector<LandingPhase>{LandingPhase::Approach, LandingPhase::Descend, LandingPhase::Touchdown}));
    ASSERT_NE(l.down_after_ms, 0u);
    const Vec3 at = vec(game().position(heli_.vehicle));
    EXPECT_LE(flat(at, spot), 4.0f);
    // The spot lies 0.6 m above the ground, but the helicopter settles with its origin at 0.5 m,
    // so the height is checked against the ground and not against the spot.
    EXPECT_NEAR(at.z, kGround + 0.5f, 0.01f);
    EXPECT_TRUE(logged_starting("vellmark: heli entering Descend (flat "));
    EXPECT_TRUE(logged_starting("vellmark: heli entering Touchdown (flat "));
}

TEST_F(HeliLanding, OnARoofItComesDownSlowlyOntoIt) {
    const Vec3 spot{-60, -130, kRoofZ + 0.6f};
    const Landing l = land_at(spot, 120000);
    // This has to pass before phases.back() is read: a landing that came down has recorded at
    // least one phase, while back() on an empty list is undefined.
    ASSERT_NE(l.down_after_ms, 0u);
    EXPECT_EQ(l.phases.back(), LandingPhase::Touchdown);
    EXPECT_NEAR(game().position(heli_.vehicle).z, kRoofZ + 0.5f, 0.01f);
    // The roof's touchdown went out only once the helicopter hung still just above it.
    bool roof_touchdown = false;
    // Both parts must be in the same message: rfind with position 0 tests how the line begins, and
    // "roof true" may stand anywhere after that.
    for (const std::string& m : log())
        roof_touchdown = roof_touchdown || (m.rfind("vellmark: heli entering Touchdown", 0) == 0 &&
                                            m.find("roof true") != std::string::npos);
    EXPECT_TRUE(roof_touchdown);
}

TEST_F(HeliLanding, OrdersByDistanceAndHeight) {
    const Vec3 spot{-250, -300, kGround + 0.6f};
    // Farther out the approach is faster, 32 at 150 m against 20 at 60 m. At 20 m off the height
    // decides: 25 m up goes straight to the touchdown, aimed at the spot itself at 5.5, while 30 m
    // up still descends, aimed 6 m above the spot at 14.
    const struct {
        const char* what;
        Vec3 at;
        Vec3 velocity;
        LandingPhase phase;
        float z, speed;
        bool lands;
    } cases[] = {
        // 60 m out: the approach at target + 24 m or 22 m over the ground, the higher.
        {"60 m out", {-250, -240, 40}, {}, LandingPhase::Approach, kGround + 0.6f + 24, 20, false},
        {"150 m out", {-250, -150, 40}, {}, LandingPhase::Approach, kGround + 0.6f + 24, 32, false},
        {"20 m off, 25 m up",
         {-250, -280, kGround + 0.6f + 25},
         {},
         LandingPhase::Touchdown,
         kGround + 0.6f,
         5.5f,
         true},
        {"20 m off, 30 m up",
         {-250, -280, kGround + 0.6f + 30},
         {},
         LandingPhase::Descend,
         kGround + 0.6f + 6,
         14,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Crewed heli = crewed(kHeliModel, c.at);
        // Each row needs fresh orders, because the phase left by the row before would influence
        // the next decision.
        LandingOrders orders;
        game().clear_calls();
        heli_descend_touchdown(ctx(), ped(heli.driver), vehicle(heli.vehicle), spot, orders);
        EXPECT_EQ(orders.phase, c.phase);
        const std::vector<standin::GameCall> calls = game().calls_named("heli_fly_to");
        ASSERT_EQ(calls.size(), 1u);
        const auto f = [&](usize i) { return std::bit_cast<float>(static_cast<u32>(calls[0].args[i])); };
        EXPECT_FLOAT_EQ(f(9), c.z); // the point's height, in the low half of the second word
        EXPECT_FLOAT_EQ(f(11), c.speed);
        // Only the touchdown order carries 32 in this word; approach and descent send 0.
        EXPECT_EQ(calls[0].args[16], c.lands ? 32u : 0u);
        // Driver and helicopter are taken away so that the next row starts without another
        // aircraft near the spot.
        game().remove(heli.driver);
        game().remove(heli.vehicle);
    }
}

TEST_F(HeliLanding, ATouchdownThatTakesTooLongIsOrderedAgain) {
    const Vec3 spot{-250, -300, kGround + 0.6f};
    const Crewed heli = crewed(kHeliModel, {-250, -290, kGround + 10});
    // Blocked, the helicopter stays where it was spawned, so the distances in the log can be given
    // exactly: 10 m to the side, and 10 less the spot's 0.6 makes 9.4 m above it.
    game().set_drive_fault(heli.vehicle, standin::DriveFault::Blocked);
    LandingOrders orders;
    heli_descend_touchdown(ctx(), ped(heli.driver), vehicle(heli.vehicle), spot, orders);
    ASSERT_EQ(orders.phase, LandingPhase::Touchdown);
    const u64 first = orders.touchdown_at;
    // The order is repeated on the eighth call, 8000 ms after the first. The seven calls before it
    // send nothing, which leaves two orders in all.
    for (int s = 1; s <= 8; ++s) {
        frame(1000);
        heli_descend_touchdown(ctx(), ped(heli.driver), vehicle(heli.vehicle), spot, orders);
    }
    EXPECT_EQ(log_count("vellmark: heli touchdown re-order (flat 10.0 m, over 9.4 m, roof false)"), 1u);
    EXPECT_EQ(orders.touchdown_at, first + 8000);
    EXPECT_EQ(game().calls_named("heli_fly_to").size(), 2u);
}

TEST_F(HeliLanding, TheTouchdownDecision) {
    // The rows lie on both sides of each limit: 3 m over the ground counts as down and 5 m does
    // not; on land 2 m/s is too fast; on the sea 1.5 m/s passes and 2 m/s fails. Resting on water
    // counts only where the caller allows it.
    const struct {
        const char* what;
        Vec3 at;
        Vec3 velocity;
        bool water_allowed;
        bool down;
    } cases[] = {
        {"resting on the ground", {-250, -300, kGround + 0.5f}, {}, false, true},
        {"3 m over the ground, still", {-250, -300, kGround + 3}, {}, false, true},
        {"5 m over the ground", {-250, -300, kGround + 5}, {}, false, false},
        {"rolling at 2 m/s", {-250, -300, kGround + 0.5f}, {2, 0, 0}, false, false},
        {"on the roof", {-60, -130, kRoofZ + 0.5f}, {}, false, true},
        {"on the sea, water allowed", {0, 400, 0.5f}, {}, true, true},
        {"drifting on the sea at 1.5 m/s", {0, 400, 0.5f}, {1.5f, 0, 0}, true, true},
        {"drifting on the sea at 2 m/s", {0, 400, 0.5f}, {2, 0, 0}, true, false},
        {"on the sea, water not allowed", {0, 400, 0.5f}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const standin::EntityRef v = game().spawn(standin::Kind::Vehicle,
                                                  {{c.at.x, c.at.y, c.at.z}, 0, {c.velocity.x, c.velocity.y, 0}});
        EXPECT_EQ(heli_touched_down(vehicle(v), c.water_allowed), c.down);
        // The handle is taken while the helicopter exists and used after its removal: a vehicle
        // that is gone is never down, even in the rows that answered true just before.
        const Vehicle gone = vehicle(v);
        game().remove(v);
        EXPECT_FALSE(heli_touched_down(gone, c.water_allowed));
    }
}

} // namespace
} // namespace ormel
