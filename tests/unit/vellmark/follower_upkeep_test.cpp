// What followers do from run to run in the stand-in world: waiting by a boss who stands
// still and resuming, taking the free seats of his car (walking in or placed), the
// no-seat notice once per car, getting out after him, fighting back only in the
// Reinforcements stance, and a follower lost under the map brought back.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel/game/entity_writes.h"
#include "vellmark/crew/follower_upkeep.h"
#include "vellmark/crew/followers.h"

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
            s->soldiers.push_back(soldier);
            const standin::EntityRef ref = game().spawn(Kind::Ped, {{p.x, p.y, p.z}});
            EXPECT_TRUE(summon_follower(ctx(), *s, ped(ref), soldier.id));
            out.push_back(ref);
        }
        return out;
    }
    Notices run() {
        Notices notices;
        update_followers(ctx(), *cell().borrow(), now(), notices);
        return notices;
    }
    BackupActivity activity(usize i) { return cell().borrow()->followers.at(i).activity; }
    void boss_moves(float speed) { ASSERT_TRUE(set_velocity(entity(player()), {0, speed, 0}).is_ok()); }
    void move(const standin::EntityRef& e, Vec3 to) { ASSERT_TRUE(set_ped_position(ped(e), to).is_ok()); }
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
    EXPECT_EQ(game().task_of(f[3]).kind, TaskKind::None);
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].text,
              "No seat for 1 of your soldiers in this car: they'll catch up with you when you get out.");
    advance(1000);
    EXPECT_TRUE(run().empty());

    // Out and into another car: the notice again.
    game().leave_vehicle(player());
    advance(1000);
    run();
    (void)car;
    car_with_boss({100, 205, 10}, 1);
    EXPECT_EQ(run().items.size(), 1u);
}

TEST_F(FollowerUpkeep, AMovingCarTakesThoseWithin80MetresStraightIntoTheirSeats) {
    const auto f = followers_at({{100, 190, 10}, {100, 150, 10}, {100, 100, 10}});
    const standin::EntityRef car = car_with_boss();
    ASSERT_TRUE(set_velocity(entity(car), {0, 10, 0}).is_ok());
    run();
    EXPECT_EQ(game().seat_of(f[0]), 2);
    EXPECT_EQ(game().seat_of(f[1]), 1);
    EXPECT_FALSE(game().seat_of(f[2]).has_value()); // 100 m back stays behind
    EXPECT_EQ(log_count("vellmark: follower 1 into seat 2: Ok(())"), 1u);
    auto s = cell().borrow();
    EXPECT_EQ(s->followers[0].seat_retries, 1u);
    EXPECT_EQ(s->followers[2].seat_retries, 0u);
}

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
    game().add_water({98, 196, 100, 198, 0}); // the second one is in water, not lost
    run();
    const standin::Vec back = game().position(f[0]);
    EXPECT_NEAR(back.x, 101.6f, 0.01f);
    EXPECT_NEAR(back.y, 195.4f, 0.01f);
    EXPECT_NEAR(game().position(f[1]).z, -30.0f, 0.01f);
}

} // namespace
