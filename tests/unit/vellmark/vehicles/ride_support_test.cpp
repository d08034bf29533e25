// The ride support operations in the stand-in world: trouble by a waiting vehicle, the
// drop-off point, sending a driver away, removing a called vehicle, the seats of the
// boss and his partner, and the debug test drive.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/unit/vellmark/vehicles/vehicle_world.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/world/blips.h"
#include "vellmark/core/fast_atan2.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/ride_support.h"
#include "vellmark/vehicles/seat_pickers.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {
namespace {

class RideSupport : public VehicleWorld {
protected:
    Handle handle(const standin::EntityRef& e) { return script_handle(entity(e)).value(); }
    // Recorded arguments are raw integer words with a float's bits in the low half. Narrowing to
    // u32 drops the upper half and bit_cast reinterprets the rest; a plain numeric conversion
    // would turn the bits of 30.0f into 1106247680.
    float word_f32(const standin::GameCall& c, usize i) { return std::bit_cast<float>(static_cast<u32>(c.args[i])); }
};

TEST_F(RideSupport, TroubleByAWaitingCar) {
    // The car and its driver serve all the rows; the boss, the wanted level and the bystanders are
    // what change.
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    const struct {
        const char* what;
        float boss_off; // metres north of the car
        i32 wanted;
        u32 fighters;       // bystanders 30 m off: one fighting a man far away, or two each other
        bool fights_driver; // one more who fights the driver
        std::optional<std::string_view> trouble;
    } cases[] = {
        {"wanted, 140 m off", 140, 1, 0, false, "wanted"}, {"wanted, 160 m off", 160, 1, 0, false, std::nullopt},
        {"not wanted", 10, 0, 0, false, std::nullopt},     {"one fighter", 10, 0, 1, false, std::nullopt},
        {"two fighters", 10, 0, 2, false, "a fight"},      {"one going for the driver", 10, 0, 0, true, "a fight"},
        {"wanted and a fight", 10, 2, 2, false, "wanted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // North is +y, so 140 puts the boss at y = -160 and 160 puts him at y = -140. The two
        // wanted rows thus lie on either side of the distance limit.
        place_boss({-250, -300 + c.boss_off, kGround});
        game().set_wanted_raw(player(), c.wanted);
        std::vector<standin::EntityRef> peds;
        // The fighters stand at x = -280, 30 m west of the car, and 2 m apart so that they don't
        // share a spot.
        for (u32 i = 0; i < c.fighters; ++i)
            peds.push_back(game().spawn(standin::Kind::Ped, {{-280, -300 + 2.0f * static_cast<float>(i), kGround}}));
        if (c.fighters == 1) {
            // The lone fighter needs an opponent, but one near the car could count as a second
            // fighter. This one stands 70 m from the car and isn't set to fight back.
            peds.push_back(game().spawn(standin::Kind::Ped, {{-320, -300, kGround}}));
            game().set_in_combat_with(peds[0], &peds[1]);
        } else if (c.fighters == 2) {
            game().set_in_combat_with(peds[0], &peds[1]);
            game().set_in_combat_with(peds[1], &peds[0]);
        }
        if (c.fights_driver) {
            // This ped stands 20 m from the car and fights alone. That is enough for trouble
            // because his target is the driver, while the "one fighter" row, with a target
            // elsewhere, expects none.
            peds.push_back(game().spawn(standin::Kind::Ped, {{-270, -300, kGround}}));
            game().set_in_combat_with(peds.back(), &car.driver);
        }
        EXPECT_EQ(trouble_near_vehicle(context(), player_ped(), boss_at(), vehicle(car.vehicle), ped(car.driver)),
                  c.trouble);
        // Without this the pair from "two fighters" would still be brawling in the next row, which
        // must find its fight through the driver's attacker alone.
        for (const standin::EntityRef& p : peds)
            game().remove(p);
    }
    // Fighters 40 m off are no trouble; neither is a car that is gone.
    place_boss({-250, -290, kGround});
    // The last row left the wanted level at 2. With the boss 10 m from the car that would report
    // "wanted" and hide what the distant fight gives.
    game().set_wanted_raw(player(), 0);
    const standin::EntityRef a = game().spawn(standin::Kind::Ped, {{-290, -300, kGround}});
    const standin::EntityRef b = game().spawn(standin::Kind::Ped, {{-291, -300, kGround}});
    game().set_in_combat_with(a, &b);
    game().set_in_combat_with(b, &a);
    EXPECT_EQ(trouble_near_vehicle(context(), player_ped(), boss_at(), vehicle(car.vehicle), ped(car.driver)),
              std::nullopt);
    // The Vehicle is taken while the car still exists. Wanted level 3 with the boss 10 m away
    // would be trouble by itself, so an empty result here comes from the car being gone.
    const Vehicle gone = vehicle(car.vehicle);
    game().set_wanted_raw(player(), 3);
    game().remove(car.vehicle);
    EXPECT_EQ(trouble_near_vehicle(context(), player_ped(), boss_at(), gone, ped(car.driver)), std::nullopt);
}

TEST_F(RideSupport, TheDropOffIsBehindAParkedCarOrOnTheFirstFlatDrySpot) {
    const Vec3 boss{-250, -300, kGround};
    // Without parked cars: 18 m out at heading 0, facing the boss.
    const std::optional<DropOff> ring = drop_off_point_near(boss);
    ASSERT_TRUE(ring.has_value());
    expect_near(ring->position, {-250, -282, kGround + 0.9f});
    // The expected heading comes from the same fast_atan2, called from the spot toward the boss.
    // This checks the direction and the order of the arguments, not the accuracy of the
    // approximation.
    EXPECT_NEAR(ring->heading, fast_atan2(-250, -282, -250, -300), 1e-6f);

    // A moving car, one too close and one with water behind it count for nothing; of
    // the two parked 30 and 40 m out, the nearer spot wins.
    game().add_terrain({-262, -345, -258, -335, standin::TerrainKind::Water, kGround + 0.2f, kGround - 2});
    game().spawn(standin::Kind::Vehicle, {{-250, -330, kGround + 0.5f}, 0, {4, 0, 0}});
    game().spawn(standin::Kind::Vehicle, {{-260, -302, kGround + 0.5f}});
    // At heading 0 the car faces north, so the spot 7 m behind it is y = -340, in the middle of
    // the water patch. It is about 34.5 m from the boss, nearer than the parked car at 40 m.
    game().spawn(standin::Kind::Vehicle, {{-260, -333, kGround + 0.5f}});
    // The farther car is spawned before the nearer one, so taking the first parked car in spawn
    // order would give the wrong spot.
    game().spawn(standin::Kind::Vehicle, {{-210, -300, kGround + 0.5f}, kPi / 2});
    game().spawn(standin::Kind::Vehicle, {{-220, -300, kGround + 0.5f}, kPi / 2});
    const std::optional<DropOff> parked = drop_off_point_near(boss);
    ASSERT_TRUE(parked.has_value());
    // Heading pi/2 faces west, so behind the car is +x: -220 + 7 = -213. The car at x = -210 would
    // have given -203.
    expect_near(parked->position, {-213, -300, kGround + 0.9f});
    EXPECT_NEAR(parked->heading, kPi / 2, 1e-5f);

    // Out at sea there is none.
    EXPECT_FALSE(drop_off_point_near({0, 600, 0}).has_value());
}

TEST_F(RideSupport, TheDriverLeavesTheBossBehindByRoadWaterOrAir) {
    place_boss({-250, -250, kGround});
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    drive_away_from_boss(context(), ped(car.driver), vehicle(car.vehicle), VehicleClass::Car, -250, -250);
    EXPECT_TRUE(game().held_to_orders(car.driver));
    const std::vector<standin::GameCall> road = game().calls_named("drive_to_point");
    // An assertion that ends the test, because the checks below index road[0].
    ASSERT_EQ(road.size(), 1u);
    // 900 m on south is off the map: the major road's nearest node is the way out.
    EXPECT_EQ(road[0].args[4] & 0xFFFFFFFFu, std::bit_cast<u32>(-250.0f));
    EXPECT_FLOAT_EQ(word_f32(road[0], 6), 30.0f);
    EXPECT_EQ(road[0].args[9], 0x1840ABu);
    EXPECT_FLOAT_EQ(word_f32(road[0], 10), 10.0f);

    // A car without a model cruises off.
    const standin::EntityRef bare = game().spawn(standin::Kind::Vehicle, {{-200, -300, kGround + 0.5f}});
    const standin::EntityRef bare_driver = game().spawn(standin::Kind::Ped, {{-200, -300, kGround}});
    // Seat -1 is the driver's; passenger seats count up from 0.
    game().put_in_seat(bare_driver, bare, -1);
    drive_away_from_boss(context(), ped(bare_driver), vehicle(bare), VehicleClass::Car, -250, -250);
    EXPECT_EQ(game().task_of(bare_driver).kind, standin::TaskKind::Cruise);
    EXPECT_FLOAT_EQ(game().task_of(bare_driver).speed, 30.0f);

    const Crewed boat = crewed(kBoatModel, {0, 300, 0.4f});
    // The boss is 10 m south of the boat, so away from him is north: 300 + 900 = 1200. The target
    // keeps the boat's own height of 0.4.
    drive_away_from_boss(context(), ped(boat.driver), vehicle(boat.vehicle), VehicleClass::Boat, 0, 290);
    const standin::Task sail = game().task_of(boat.driver);
    EXPECT_EQ(sail.kind, standin::TaskKind::BoatOrder);
    expect_near(vec({sail.target.x, sail.target.y, sail.target.z}), {0, 1200, 0.4f});
    EXPECT_FLOAT_EQ(sail.speed, 20.0f);
    EXPECT_FLOAT_EQ(sail.stop_within, 10.0f);

    // Flying off over the land: 80 m above the terrain there, and down at the end.
    const Crewed heli = crewed(kHeliModel, {-300, -300, kGround + 0.5f});
    drive_away_from_boss(context(), ped(heli.driver), vehicle(heli.vehicle), VehicleClass::Helicopter, 600, -300);
    const standin::Task flight = game().task_of(heli.driver);
    EXPECT_EQ(flight.kind, standin::TaskKind::FlyOrder);
    EXPECT_TRUE(flight.land);
    // The boss is to the east, so the flight goes west: -300 - 900 = -1200. The height is the
    // helicopter's 2.5 m plus 80, which gives 82.5.
    expect_near(vec({flight.target.x, flight.target.y, flight.target.z}), {-1200, -300, kGround + 0.5f + 80});
    EXPECT_FLOAT_EQ(flight.speed, 40.0f);
}

TEST_F(RideSupport, RemovingACalledVehicleKeepsTheOneTheBossSitsIn) {
    const struct {
        const char* what;
        bool keep, boss_inside, vehicle_gone;
        bool vehicle_stays, driver_stays;
    } cases[] = {
        {"kept with the boss inside", true, true, false, true, true},
        // The game keeps the vehicle the player sits in; the driver goes.
        {"removed though the boss is inside", false, true, false, true, false},
        {"kept only with the boss inside", true, false, false, false, false},
        // The driver of a vehicle that is already gone is not left behind.
        {"the vehicle gone", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mod made the driver, as it makes every driver it calls.
        const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
        // The spawned driver has to go first so that seat -1 is free for the one made through
        // new_ped.
        game().remove(car.driver);
        const Ped driver = new_ped({-250, -300, kGround});
        game().put_in_seat(ref_of(driver), car.vehicle, -1);
        CalledVehicle record;
        record.vehicle = handle(car.vehicle);
        record.driver = script_handle(driver).value();
        record.blip = add_blip(0xE4229E31, {-250, -300, kGround}).value();
        // 0 tells remove_called_vehicle that the boss is in no vehicle.
        const u64 boss_vehicle = c.boss_inside ? car.vehicle.object : 0;
        if (c.boss_inside)
            game().put_in_seat(player(), car.vehicle, 0);
        // Removed after the record has its handle, so the record points at a vehicle that no
        // longer exists.
        if (c.vehicle_gone)
            game().remove(car.vehicle);
        remove_called_vehicle(ctx(), record, c.keep, boss_vehicle);
        EXPECT_TRUE(game().blips().empty());
        EXPECT_FALSE(record.blip.has_value());
        // The record keeps its handles after the call. Looking them up again shows whether the
        // entities behind them still exist.
        EXPECT_EQ(vehicle_from_handle(*record.vehicle).has_value(), c.vehicle_stays);
        EXPECT_EQ(ped_from_handle(*record.driver).has_value(), c.driver_stays);
        // The boss must be out of the seat before the next row, since some rows need him on foot.
        game().unseat(player());
        for (const standin::EntityRef& e : game().live(standin::Kind::Vehicle))
            game().remove(e);
        if (std::optional<Ped> d = ped_from_handle(*record.driver))
            game().remove(ref_of(*d));
    }
}

TEST_F(RideSupport, SeatsForTheBossAndHisPartner) {
    const standin::EntityRef v = game().spawn(standin::Kind::Vehicle,
                                              {{-250, -300, kGround + 0.5f}, 0, {}, 1000, 1000, true, kCarModel});
    game().set_passenger_seats(v, 6);
    // Empties the vehicle by removing all peds but the player, then puts a new ped in each listed
    // seat. Rows therefore don't build on one another.
    const auto fill = [&](std::initializer_list<i32> taken) {
        for (const standin::EntityRef& p : game().live(standin::Kind::Ped))
            if (p.id != player().id)
                game().remove(p);
        for (i32 seat : taken)
            game().put_in_seat(game().spawn(standin::Kind::Ped, {{-250, -300, kGround}}), v, seat);
    };
    const struct {
        std::initializer_list<i32> taken;
        std::optional<u8> boss_seat, sea_helicopter_seat;
        // Boss seat first, partner seat second. The rows fit a preference of 1, 2, 0, then 3 and
        // up: with 1 taken the pair gets 2 and 0, and with 1 and 2 taken it gets 0 and 3.
        std::optional<RideSeats> ride;
        u64 passengers;
        // A partner already aboard needs one free seat, otherwise two are needed. With five of the
        // six seats taken, the first is true and the second false.
        bool room_aboard, room_not_aboard;
    } cases[] = {
        {{}, 2, 1, RideSeats{1, 2}, 0, true, true},
        {{1}, 2, 2, RideSeats{2, 0}, 1, true, true},
        {{1, 2}, 0, 0, RideSeats{0, 3}, 2, true, true},
        {{0, 1, 2, 3, 4}, 5, 5, RideSeats{5, std::nullopt}, 5, true, false},
        {{0, 1, 2, 3, 4, 5}, std::nullopt, std::nullopt, std::nullopt, 6, false, false},
    };
    for (const auto& c : cases) {
        fill(c.taken);
        SCOPED_TRACE(format("{} seats taken", c.passengers));
        EXPECT_EQ(free_seat_for_boss(vehicle(v), "Speedboat"), c.boss_seat);
        EXPECT_EQ(free_seat_for_boss(vehicle(v), "Sea helicopter"), c.sea_helicopter_seat);
        EXPECT_EQ(pick_ride_seats(vehicle(v)), c.ride);
        EXPECT_EQ(passenger_count(vehicle(v)), c.passengers);
        EXPECT_EQ(room_for_partner(vehicle(v), true), c.room_aboard);
        EXPECT_EQ(room_for_partner(vehicle(v), false), c.room_not_aboard);
    }
    // One usable seat: the boss takes seat 0 and the partner gets none.
    fill({});
    game().set_passenger_seats(v, 1);
    // The extra parentheses stop the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(pick_ride_seats(vehicle(v)), (RideSeats{0, std::nullopt}));
    fill({0});
    EXPECT_EQ(pick_ride_seats(vehicle(v)), std::nullopt);
}

TEST_F(RideSupport, ThePartnerMovesFromTheFrontToABackSeat) {
    // The model is registered before a ped is given it; the name in the log line below depends on
    // this model.
    game().add_model({kBossModelMale, standin::ModelKind::Ped});
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    const standin::EntityRef partner = game().spawn(standin::Kind::Ped, {{-250, -300, kGround}});
    game().set_model(partner, kBossModelMale);
    game().put_in_seat(partner, car.vehicle, 0);
    // Not in a boat.
    seat_partner(ped(partner), vehicle(car.vehicle), VehicleClass::Boat, "Speedboat");
    EXPECT_EQ(game().seat_of(partner), std::optional<i32>(0));
    // Seat 2 taken: seat 1.
    const standin::EntityRef rider = game().spawn(standin::Kind::Ped, {{-250, -300, kGround}});
    game().put_in_seat(rider, car.vehicle, 2);
    seat_partner(ped(partner), vehicle(car.vehicle), VehicleClass::Car, "Luxury SUV");
    EXPECT_EQ(game().seat_of(partner), std::optional<i32>(1));
    EXPECT_TRUE(logged("vellmark: moved Jason from front seat to backseat 1 in Luxury SUV: Ok(())"));
    EXPECT_EQ(partner_name(ped(rider)), "Lucia");
    // Already in the back: nothing more.
    game().clear_calls();
    seat_partner(ped(partner), vehicle(car.vehicle), VehicleClass::Car, "Luxury SUV");
    // Covers just the calls since clear_calls, so the earlier move to seat 1 can't be mistaken for
    // a new one.
    EXPECT_TRUE(game().calls_named("seat_ped").empty());
}

TEST_F(RideSupport, TheTestDriveOrdersTheCalledDriverToTheRoad) {
    const Crewed car = crewed(kCarModel, {-250, -300, kGround + 0.5f});
    game().put_in_seat(player(), car.vehicle, 0);
    // The switch is set through a free function and not held by the fixture, so the test turns it
    // off here to start from a known state and again at the end for later tests.
    set_test_drive(false);
    {
        // The inner scope ends this mutable borrow before debug_test_drive is given a shared
        // borrow of the same state.
        auto s = cell().borrow();
        CalledVehicle record;
        record.vehicle = handle(car.vehicle);
        record.driver = handle(car.driver);
        s->vehicles.push_back(record);
    }
    // The target lies 30 m south of the major road, so the drive goes to the road node at (-120,
    // 0) instead.
    debug_test_drive(ctx(), *cell().borrow_shared(), -120, -30, 0x2C0025, 18);
    EXPECT_TRUE(test_drive_on());
    EXPECT_TRUE(logged("vellmark: test drive: road node near target: Some(RoadNode { position: Vec3 { x: -120.0, y: "
                       "0.0, z: 2.0 }, heading: -1.5707964 })"));
    // The distance is measured to the node: 130 m east and 300 m north make 327 m, while the
    // requested point would be about 300 m away. The flags appear in decimal, 0x2C0025 being
    // 2883621.
    EXPECT_TRUE(
        logged("vellmark: test drive from (-250, -300) to (-120, 0, 2.0) 327 m flags 2883621 speed 18: Ok(true)"));
    const standin::Task t = game().task_of(car.driver);
    EXPECT_EQ(t.kind, standin::TaskKind::DriveOrder);
    EXPECT_EQ(t.flags, 0x2C0025u);
    EXPECT_FLOAT_EQ(t.stop_within, 8.0f);
    set_test_drive(false);
}

} // namespace
} // namespace ormel
