// The led job at its edges: the set-up window at its exact last millisecond, a squad
// member who fell on the way, and the boss dying after the last enemy.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/engine/command_hash.h"
#include "ormel/game/entities/entity_writes.h"
#include "standin/game/layout/led_job.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/jobs/led_job_rules.h"

namespace {

using namespace ormel;
using standin::EntityRef;

constexpr u8 kJewelryHeist = 1;

// Crew world with what a led job needs to place guards: their fallback models and a group to put
// them in. The tests pass the time to the job themselves, so a limit can be hit to the
// millisecond.
class LedJobEdges : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        for (u64 model : standin::layout::led_job::kFallbackGuardModels)
            game().add_model({model, standin::ModelKind::Ped});
        game().know_group(joaat_lower("CRIMINAL"));
    }
    // A led job with `crew` soldiers whose target is 50 m east of the boss.
    void led_op(u32 crew) {
        // The ids are collected before the cell is borrowed, so add_soldier never runs while this
        // function holds the state.
        std::vector<u32> ids;
        for (u32 i = 0; i < crew; ++i)
            ids.push_back(add_soldier("Soldier" + std::to_string(i + 1)).id);
        auto s = cell().borrow();
        ActiveOp op;
        op.crew = ids;
        op.kind = kJewelryHeist;
        op.start_min = 40;
        op.end_min = 900;
        op.led = true;
        op.target_pos = MapPoint{150, 200};
        s->active_ops.push_back(op);
    }
    // Runs the job at any given time without moving the game's clock, unlike tick, which plays a
    // second and then uses now().
    void run_at(u64 at) { run_led_job(ctx(), cell(), at); }
    void tick() {
        play(1000);
        run_at(now());
    }
    // Needs a job that is set up and enemies that still exist, as each handle is resolved with
    // value(). The refs are copies and stay usable after the site is cleared.
    std::vector<EntityRef> enemies() {
        std::vector<EntityRef> out;
        for (const Handle& h : cell().borrow()->led_job->enemies)
            out.push_back(ref_of(ped_from_handle(h).value()));
        return out;
    }
    void kill(const EntityRef& e) { game().set_health(e, 0, 100); }
};

// The stuck model keeps the set-up from finishing, so only the clock decides. The first run starts
// the window; one millisecond before its full length the op is still led, and at exactly its full
// length the op goes back to the crew.
TEST_F(LedJobEdges, TheWindowIsOpenUpToItsLastMillisecond) {
    led_op(1);
    cell().borrow()->soldiers[0].model = kStuckPedModel;
    const u64 stamp = now();
    run_at(stamp);
    run_at(stamp + kLedSetupWindowMs - 1);
    EXPECT_TRUE(cell().borrow()->active_ops[0].led);
    run_at(stamp + kLedSetupWindowMs);
    // The op itself stays in the list; only its led flag falls, and the stamp goes with it.
    EXPECT_FALSE(cell().borrow()->active_ops[0].led);
    EXPECT_FALSE(cell().borrow()->led_job_stamp.has_value());
}

// One squad ped dies before the set-up. The job must release his body from the mod's orders and
// still bring a full crew of two, with a new ped for the same soldier.
TEST_F(LedJobEdges, ASquadMemberWhoFellOnTheWayIsLetGoAndReplaced) {
    led_op(2);
    spawn_led_job_squad(ctx(), shared(), 40, 1, {1, 2}, 0);
    play(600);
    ASSERT_EQ(cell().borrow()->followers.size(), 2u);
    const EntityRef fallen = follower_ref(0);
    ASSERT_TRUE(game().held_to_orders(fallen));
    kill(fallen);
    // The set-up may need several ticks while models load; the loop stops at the first one that
    // yields a job.
    for (int i = 0; i < 3 && !cell().borrow()->led_job; ++i)
        tick();
    ASSERT_TRUE(cell().borrow()->led_job.has_value());
    EXPECT_EQ(cell().borrow()->led_job->crew.size(), 2u); // his soldier came anew
    EXPECT_FALSE(game().held_to_orders(fallen));
    for (const EntityRef& g : enemies())
        kill(g);
    tick();
    EXPECT_FALSE(cell().borrow()->led_job.has_value());
    EXPECT_EQ(game().peds_held_to_orders(), 0u);
    EXPECT_TRUE(game().blips().empty());
    EXPECT_EQ(game().model_requests(), 0u);
    // The ped's death before the set-up costs no soldier: the roster still holds both after the
    // win.
    EXPECT_EQ(cell().borrow()->soldiers.size(), 2u);
}

TEST_F(LedJobEdges, TheBossDownAfterTheLastEnemyStillWins) {
    led_op(2);
    for (int i = 0; i < 3 && !cell().borrow()->led_job; ++i)
        tick();
    ASSERT_TRUE(cell().borrow()->led_job.has_value());
    for (const EntityRef& g : enemies())
        kill(g);
    // The boss dies before the next tick, so one run sees both facts at once, no enemy left and
    // the boss down, and must choose the win.
    kill(player());
    tick();
    // rfind with position 0 tests for a prefix; the score after it depends on the roll.
    EXPECT_EQ(cell().borrow()->ops_log.front().rfind("[LEAD] WON Jewelry Heist", 0), 0u);
}

} // namespace
