// The led job's squad in the stand-in world: who comes and where, armed and marked, the
// wait for models in short retries, and nothing left behind when the job is gone first.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "vellmark/core/fast_sin.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/followers.h"
#include "vellmark/jobs/led_job_rules.h"

namespace {

using namespace ormel;

// Fixture for the led squad. Call led_op before spawn, because spawn takes the first crew id from
// the front of the active ops and there is none until a job has been added.
class LedSquad : public CrewWorld {
protected:
    // A led job under way with these soldiers, waiting for the boss at its target.
    void led_op(std::vector<u32> crew) {
        ActiveOp op;
        op.crew = std::move(crew);
        // The same 77 is passed by spawn below. Together with the first crew id it forms the
        // reference a follower carries, LedJobRef{77, 1}, so the two places must change together.
        op.start_min = 77;
        op.end_min = 500;
        op.led = true;
        op.target_pos = MapPoint{600, 200};
        cell().borrow()->active_ops.push_back(op);
    }
    void spawn(std::vector<u32> squad) {
        // The borrow is a temporary that ends with this statement, so the cell is no longer held
        // when the squad is spawned.
        const u32 first = cell().borrow()->active_ops.front().crew.front();
        spawn_led_job_squad(ctx(), shared(), 77, first, std::move(squad), 0);
    }
    usize logged(const std::string& line) {
        usize n = 0;
        for (const std::string& m : log_messages(host()))
            n += m == line;
        return n;
    }
};

TEST_F(LedSquad, TheJobsSoldiersComeArmedAndMarkedInTheSquadSlots) {
    add_soldier("Rico");
    add_soldier("Kilo", kPedModel, 9);
    add_soldier("Dex");
    led_op({1, 2, 3});
    // Rico already walks with the boss as backup: he is not spawned a second time.
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{1}).is_ok());
    // Lets Rico's backup call finish, so that he is followers[0]. The calls are then cleared, and
    // the create_ped count further down covers the squad alone.
    play(300);
    game().clear_calls();
    spawn({1, 2, 3});
    play(100);
    auto s = cell().borrow();
    ASSERT_EQ(s->followers.size(), 3u);
    // Index 0 is Rico. Index 1 is Kilo, id 2 in slot 3, and index 2 is Dex, id 3 in slot 4.
    for (usize i = 1; i < 3; ++i) {
        const Follower& f = s->followers[i];
        EXPECT_EQ(f.kind, follower_kind::kLedJobSquad);
        EXPECT_EQ(f.led_job, (LedJobRef{77, 1}));
        EXPECT_EQ(f.slot, i + 2);
        EXPECT_EQ(f.soldier_id, i + 1);
        EXPECT_TRUE(f.marker.has_value());
        const standin::EntityRef p = ref_of(ped_from_handle(f.ped).value());
        EXPECT_EQ(game().group_of(p), game_build::kPlayerGroup);
        // Kilo was added with 9, which gives 3 * 9 + 45 = 72; Dex comes to 3 * 5 + 45 = 60.
        EXPECT_EQ(game().accuracy(p), 3u * (i == 1 ? 9 : 5) + 45);
    }
    EXPECT_EQ(game().calls_named("create_ped").size(), 2u);
    EXPECT_EQ(game().ammo(ref_of(ped_from_handle(s->followers[1].ped).value()), kDuke), 300u);
    EXPECT_EQ(game().ammo(ref_of(ped_from_handle(s->followers[2].ped).value()), kVf5), 300u);
    EXPECT_EQ(logged("vellmark: led job squad: 2 soldier(s) travel with the boss"), 1u);
    EXPECT_EQ(game().model_requests(), 0u);
}

TEST_F(LedSquad, TheyAppearAtTheirSlotsTurnedByTheBossesHeading) {
    add_soldier("Rico");
    led_op({1});
    ASSERT_TRUE(set_heading(player_ped(), kPi / 2).is_ok()); // facing west
    spawn({1});
    play(300); // the model streams in first
    // The squad starts at slot 3 even with no backup out, the same slot Kilo got behind Rico.
    const FormationOffset o = follower_offset(3);
    const PlanePoint at = turned_around({100, 200}, {o.x, o.y}, kPi / 2);
    const standin::EntityRef p = follower_ref(0);
    EXPECT_NEAR(game().position(p).x, at.x, 0.05f);
    EXPECT_NEAR(game().position(p).y, at.y, 0.05f);
    // Behind a boss who faces west is east of him.
    EXPECT_GT(game().position(p).x, 100.0f);
}

TEST_F(LedSquad, AModelThatNeverLoadsWaitsTwentyRetriesThenTheOthersCome) {
    add_soldier("Rico", kStuckPedModel);
    add_soldier("Kilo");
    led_op({1, 2});
    spawn({1, 2});
    EXPECT_TRUE(cell().borrow()->followers.empty());
    // Retries come every 250, so this stops at 4750, just short of the twentieth. Kilo is held
    // back too, and one scheduled entry serves the whole squad.
    play(19 * 250);
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_EQ(context().borrow()->schedule.pending.size(), 1u);
    // Brings the total to 5250, past the twentieth retry at 5000, where the squad goes on without
    // Rico.
    play(2 * 250);
    {
        auto s = cell().borrow();
        ASSERT_EQ(s->followers.size(), 1u);
        EXPECT_EQ(s->followers[0].soldier_id, 2u);
    }
    EXPECT_TRUE(context().borrow()->schedule.pending.empty());
    EXPECT_EQ(logged("vellmark: led job squad: 1 soldier(s) travel with the boss"), 1u);
    bool failure_logged = false;
    // Only the start of the message is compared, since the error text after it may vary.
    for (const std::string& m : log_messages(host()))
        failure_logged = failure_logged || m.rfind("vellmark: led squad 1 spawn failed: ", 0) == 0;
    EXPECT_TRUE(failure_logged);
    EXPECT_EQ(game().model_requests(), 0u);
}

TEST_F(LedSquad, AJobGoneBeforeTheRetryLeavesNothingBehind) {
    add_soldier("Rico", kStuckPedModel);
    led_op({1});
    spawn({1});
    play(300);
    // The job goes while a retry is still pending. The next 300 covers at least one more retry,
    // which has to drop the wait and its model request.
    cell().borrow()->active_ops.clear();
    play(300);
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_TRUE(context().borrow()->schedule.pending.empty());
    EXPECT_EQ(game().model_requests(), 0u);
    EXPECT_TRUE(game().calls_named("create_ped").empty());

    // No boss: nothing happens at all.
    led_op({1});
    // The job was put back first, so the missing boss is the only reason left for nothing to
    // happen.
    game().set_player(nullptr);
    spawn({1});
    EXPECT_TRUE(context().borrow()->schedule.pending.empty());
    EXPECT_EQ(game().model_requests(), 0u);
}

} // namespace
