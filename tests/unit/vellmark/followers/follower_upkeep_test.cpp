// What followers do from run to run in the stand-in world: waiting by a boss who stands
// still and resuming, taking the free seats of his car (walking in or placed), the
// no-seat notice once per car, getting out after him, fighting back only in the
// Reinforcements stance, and a follower lost under the map brought back.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel/game/entities/entity_writes.h"
#include "vellmark/followers/follower_upkeep.h"
#include "vellmark/followers/followers.h"
#include "vellmark/followers/parachute_state.h"

namespace {

using namespace ormel;
using standin::Kind;
using standin::TaskKind;

class FollowerUpkeep : public CrewWorld {
protected:
    // A follower for each position, in slots 0, 1, 2, 0, ...
    std::vector<standin::EntityRef> followers_at(std::initializer_list<Vec3> at) {
        std::vector<standin::EntityRef> out;
        auto s = cell().borrow();
        for (const Vec3& p : at) {
            Soldier soldier;
            soldier.name = format("Soldier {}", s->next_id);
            soldier.id = s->next_id++;
            // The soldier has to be in the roster before the summon, which refuses an id it cannot
            // find there.
            s->soldiers.push_back(soldier);
            const standin::EntityRef ref = game().spawn(Kind::Ped, {{p.x, p.y, p.z}});
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // helper has to return its list.
            EXPECT_TRUE(summon_follower(ctx(), *s, ped(ref), soldier.id));
            out.push_back(ref);
        }
        return out;
    }
    // One pass at the current time. It does not move the clock itself, so two calls without
    // advance() between them see the same moment, and the notices returned belong to that pass
    // alone.
    Notices run() {
        Notices notices;
        update_followers(ctx(), *cell().borrow(), now(), notices);
        return notices;
    }
    BackupActivity activity(usize i) { return cell().borrow()->followers.at(i).activity; }
    void boss_moves(float speed) { ASSERT_TRUE(set_velocity(entity(player()), {0, speed, 0}).is_ok()); }
    void move(const standin::EntityRef& e, Vec3 to) { ASSERT_TRUE(set_ped_position(ped(e), to).is_ok()); }
    // Passenger seats count from 0 and the driver's is -1, so the default of 3 gives seats 0 to 2,
    // with the boss at the wheel.
    standin::EntityRef car_with_boss(Vec3 at = {100, 200, 10}, u32 seats = 3) {
        const standin::EntityRef car = ref_of(new_vehicle(kCarModel, at));
        game().set_passenger_seats(car, seats);
        for (int i = 0; i < 4; ++i)
            frame(); // its seats are set up
        game().put_in_seat(player(), car, -1);
        return car;
    }
};

TEST_F(FollowerUpkeep, WaitsByTheStillBossAndResumes) {
    const auto f = followers_at({{101, 197, 10}});
    run(); // an order long ago: it waits at once
    EXPECT_EQ(activity(0), BackupActivity::Waiting);
    EXPECT_EQ(game().task_of(f[0]).kind, TaskKind::WaitBy);

    advance(1000);
    boss_moves(3);
    run();
    EXPECT_EQ(activity(0), BackupActivity::Following);
    EXPECT_EQ(game().task_of(f[0]).kind, TaskKind::Follow);

    // Still again within 5.5 m: it waits only once its order is 4000 ms old.
    boss_moves(0);
    // The follow order was given in the pass just before, so it is now 3000 ms old and still
    // holds; the next 1000 ms bring it to exactly 4000, which is enough.
    advance(3000);
    run();
    EXPECT_EQ(activity(0), BackupActivity::Following);
    advance(1000);
    run();
    EXPECT_EQ(activity(0), BackupActivity::Waiting);

    // The boss walks off beyond 8 m and stands there: it follows again.
    move(player(), {100, 208.5f, 10});
    advance(1000);
    run();
    EXPECT_EQ(activity(0), BackupActivity::Following);
}

TEST_F(FollowerUpkeep, SeatsOfAStandingCarAndTheNoSeatNoticeOncePerCar) {
    const auto f = followers_at({{101, 197, 10}, {99, 197, 10}, {100, 196, 10}, {102, 196, 10}});
    const standin::EntityRef car = car_with_boss();
    Notices first = run();
    // Walking in, from the last passenger seat down.
    const std::int32_t seats[] = {2, 1, 0};
    for (usize i = 0; i < 3; ++i) {
        EXPECT_EQ(game().task_of(f[i]).kind, TaskKind::EnterVehicle) << i;
        EXPECT_EQ(game().task_of(f[i]).seat, seats[i]) << i;
        EXPECT_EQ(game().task_of(f[i]).timeout, 7000) << i;
        EXPECT_EQ(activity(i), BackupActivity::Riding);
    }
    // Four followers for three seats: the last in the list gets no order at all and is the 1 in
    // the notice.
    EXPECT_EQ(game().task_of(f[3]).kind, TaskKind::None);
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].text,
              "No seat for 1 of your soldiers in this car: they'll catch up with you when you get out.");
    advance(1000);
    EXPECT_TRUE(run().empty());

    // Out and into another car: the notice again.
    game().leave_vehicle(player());
    advance(1000);
    // This pass lets the upkeep see the boss on foot between the two cars.
    run();
    (void)car;
    car_with_boss({100, 205, 10}, 1);
    // Only the number of notices is checked, as the new car has one seat and the count in the text
    // need not be 1.
    EXPECT_EQ(run().items.size(), 1u);
}

TEST_F(FollowerUpkeep, AMovingCarTakesThoseWithin80MetresStraightIntoTheirSeats) {
    // With the car at (100, 200) they stand 10, 50 and 100 m behind it, two inside the 80 m limit
    // and one outside.
    const auto f = followers_at({{100, 190, 10}, {100, 150, 10}, {100, 100, 10}});
    const standin::EntityRef car = car_with_boss();
    ASSERT_TRUE(set_velocity(entity(car), {0, 10, 0}).is_ok());
    run();
    // Already seated after a single pass: nobody can walk up to a moving car, so no enter order is
    // given.
    EXPECT_EQ(game().seat_of(f[0]), 2);
    EXPECT_EQ(game().seat_of(f[1]), 1);
    EXPECT_FALSE(game().seat_of(f[2]).has_value()); // 100 m back stays behind
    EXPECT_EQ(log_count("vellmark: follower 1 into seat 2: Ok(())"), 1u);
    auto s = cell().borrow();
    // The counter goes up with the attempt even though it succeeded, while the follower out of
    // range is not charged for one.
    EXPECT_EQ(s->followers[0].seat_retries, 1u);
    EXPECT_EQ(s->followers[2].seat_retries, 0u);
}

// The delay starts with the first pass that finds the boss on foot, not with the moment he left
// the car. The 1000 ms before that pass therefore do not count: 1499 ms after it the follower
// still sits, and at 1500 he gets out.
TEST_F(FollowerUpkeep, GetsOutOnlyAfterTheBossHasBeenOut1500Ms) {
    const auto f = followers_at({{101, 197, 10}});
    const standin::EntityRef car = car_with_boss();
    game().put_in_seat(f[0], car, 0);
    run();
    EXPECT_EQ(activity(0), BackupActivity::Riding);
    game().leave_vehicle(player());
    advance(1000);
    run(); // the boss is first seen on foot: 1500 ms from now
    advance(1499);
    run();
    EXPECT_EQ(game().task_of(f[0]).kind, TaskKind::None);
    EXPECT_EQ(activity(0), BackupActivity::Riding);
    advance(1);
    run();
    EXPECT_EQ(game().task_of(f[0]).kind, TaskKind::Attack); // how a ped gets out
    EXPECT_EQ(game().task_of(f[0]).target_id, car.id);
    EXPECT_EQ(activity(0), BackupActivity::Following);
}

TEST_F(FollowerUpkeep, FightsBackOnlyInTheReinforcementsStance) {
    for (const bool hang_out : {true, false}) {
        SCOPED_TRACE(hang_out);
        state_.reset();
        state_ = SharedModState::create();
        cell().borrow()->hang_out = hang_out;
        const auto f = followers_at({{101, 197, 10}});
        const standin::EntityRef hostile = game().spawn(Kind::Ped, {{110, 210, 10}});
        // This pass comes before the shot, so the loss of health falls between two passes.
        run();
        game().set_health(player(), 80, 100); // shot
        game().set_in_combat(hostile, true);
        advance(1000);
        run();
        if (hang_out) {
            EXPECT_NE(activity(0), BackupActivity::Fighting);
            EXPECT_EQ(cell().borrow()->fight_back_until, 0u);
        } else {
            EXPECT_EQ(activity(0), BackupActivity::Fighting);
            EXPECT_EQ(game().task_of(f[0]).kind, TaskKind::GoToEntity);
            EXPECT_EQ(game().task_of(f[0]).target_id, hostile.id);
            // The clock has not moved since the pass, so the fighting window is exactly 15000 ms
            // from the moment the hit was noticed.
            EXPECT_EQ(cell().borrow()->fight_back_until, now() + 15000);
        }
        game().set_in_combat(hostile, false);
        game().remove(hostile);
        game().remove(f[0]);
        game().set_health(player(), 100, 100);
    }
}

TEST_F(FollowerUpkeep, AFollowerFallenThroughTheMapComesBackBehindItsSlot) {
    const auto f = followers_at({{101, 197, -30}, {99, 197, -30}});
    // The water covers x 98 to 100 and y 196 to 198, which takes in the follower at (99, 197) but
    // not the one at (101, 197).
    game().add_water({98, 196, 100, 198, 0}); // the second one is in water, not lost
    run();
    const standin::Vec back = game().position(f[0]);
    // Slot 0 is at (1.6, -2.6) from the boss at (100, 200), and he is put back 2 m further behind
    // it: 200 - 2.6 - 2 = 195.4.
    EXPECT_NEAR(back.x, 101.6f, 0.01f);
    EXPECT_NEAR(back.y, 195.4f, 0.01f);
    EXPECT_NEAR(game().position(f[1]).z, -30.0f, 0.01f);
}

// Three followers would just fill the three seats. Seats are given from the back down, so keeping
// seat 0 for the partner costs the third follower his place and brings the notice; the first two
// are seated alike in each case.
TEST_F(FollowerUpkeep, ThePartnerStandingByKeepsTheFrontPassengerSeat) {
    const struct {
        const char* where;
        bool in_car;
        standin::Vec at;
        bool front_seat_free;
    } cases[] = {
        {"on foot 10 m away", false, {110, 200, 10}, false},
        {"on foot 31 m away", false, {131, 200, 10}, true},
        {"in a car 10 m away", true, {110, 200, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto f = followers_at({{101, 197, 10}, {99, 197, 10}, {100, 196, 10}});
        const standin::EntityRef partner = game().spawn(Kind::Ped, {c.at});
        game().set_partner(&partner);
        if (c.in_car) {
            const standin::EntityRef other = ref_of(new_vehicle(kCarModel, {c.at.x, c.at.y + 5, c.at.z}));
            for (int i = 0; i < 4; ++i)
                frame();
            game().put_in_seat(partner, other, -1);
        }
        const standin::EntityRef car = car_with_boss();
        const Notices n = run();
        EXPECT_EQ(game().task_of(f[0]).seat, 2);
        EXPECT_EQ(game().task_of(f[1]).seat, 1);
        if (c.front_seat_free) {
            EXPECT_EQ(game().task_of(f[2]).kind, TaskKind::EnterVehicle);
            EXPECT_EQ(game().task_of(f[2]).seat, 0);
            EXPECT_TRUE(n.empty());
        } else {
            EXPECT_EQ(game().task_of(f[2]).kind, TaskKind::None);
            ASSERT_EQ(n.items.size(), 1u);
            EXPECT_EQ(n.items[0].text,
                      "No seat for 1 of your soldiers in this car: they'll catch up with you when you get out.");
        }
        // A fresh start for the next case.
        game().leave_vehicle(player());
        game().set_partner(nullptr);
        for (const standin::EntityRef& e : game().live(Kind::Ped))
            if (e.id != player().id)
                game().remove(e);
        game().remove(car);
        // A new state drops this round's followers, whose peds have just been removed from the
        // world.
        state_.reset();
        state_ = SharedModState::create();
    }
}

// Falling from high up, or under a canopy: kept as followers and given no order; one
// that fell through the map is brought back all the same.
TEST_F(FollowerUpkeep, NoOrdersHighAboveTheGroundOrUnderAParachute) {
    // The ground lies at 5, so a height of 20 is exactly 15 m up and still gets orders, while 20.5
    // does not. The parachute cases are 1 m up, so height cannot be what stops their orders.
    game().add_ground({0, 0, 300, 300, 5});
    const struct {
        const char* what;
        float z;
        std::int32_t chute; // the game's parachute state
        bool code_as_built;
        TaskKind order; // None: no order
    } cases[] = {
        {"15 m above the ground", 20.0f, -1, true, TaskKind::Follow},
        {"15.5 m above the ground", 20.5f, -1, true, TaskKind::None},
        {"under a canopy", 6.0f, 1, true, TaskKind::None},
        {"a chute state of 0", 6.0f, 0, true, TaskKind::None},
        {"parachutes off in this game build", 6.0f, 1, false, TaskKind::WaitBy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result of the probe is remembered, so it has to be forgotten before the pass or the
        // setting of the previous case would still apply.
        testing_only::forget_parachute_probe();
        game().set_parachute_code_as_built(c.code_as_built);
        const auto f = followers_at({{101, 197, c.z}});
        game().set_parachute(f[0], false, c.chute);
        // Starting from Riding makes the change visible: even a follower who gets no order must be
        // back to Following after the pass.
        cell().borrow()->followers[0].activity = BackupActivity::Riding;
        run();
        EXPECT_EQ(game().task_of(f[0]).kind, c.order);
        EXPECT_EQ(activity(0), c.order == TaskKind::WaitBy ? BackupActivity::Waiting : BackupActivity::Following);
        game().remove(f[0]);
        cell().borrow()->followers.clear();
    }
    // Put back for the tests that run later, since the remembered probe does not belong to this
    // fixture.
    game().set_parachute_code_as_built(true);
    testing_only::forget_parachute_probe();
}

TEST_F(FollowerUpkeep, AParachutingFollowerLostUnderTheMapIsBroughtBack) {
    const auto f = followers_at({{101, 197, -30}});
    // State 2 would normally mean no orders. The follower comes back all the same, so being lost
    // under the map has to be handled ahead of the parachute rule.
    game().set_parachute(f[0], true, 2);
    run();
    EXPECT_NEAR(game().position(f[0]).y, 195.4f, 0.01f);
}

} // namespace
