// The mod's once-a-second tick: the job clock, the high-risk unlock notices, the led
// jobs' target markers, the called-vehicle pass and the periodic save.
#include <gtest/gtest.h>

#include "tests/unit/vellmark/mod_world.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/mod_tick.h"
#include "standin/game/layout/mod_tick.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/tick/mod_tick.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace {

using namespace ormel;

// Every reading carries the same position, {1, 2}, so a test can tell whether the step copied it
// into player_pos.
ClockReading at(u32 hour, u32 minute, bool frozen = false) { return ClockReading{hour, minute, frozen, {1, 2}}; }

// One call per row, from a known previous tick. A clock that moved adds its own difference in
// minutes; a frozen one that stood still turns real time into minutes instead, 5000 ms to the
// minute, with the remainder kept in clock_carry_ms.
TEST(JobClock, CountsTheGameClocksMinutesAndFrozenTime) {
    struct Row {
        const char* what;
        GameTime before;
        // Real time since the previous tick, which counts only when the clock is frozen and has
        // not moved.
        u64 gap_ms;
        ClockReading now;
        u64 carry_before;
        u64 minutes_added;
        u64 carry_after;
    };
    const u64 kStart = 5 * 3600 * 1000; // hours after boot
    // Midnight: 23:50 to 0:10 is 1430 to 10, which wraps to 20 minutes. A carry of 4500 plus 3000
    // ms is 7500, so one minute is added and 2500 stays. A frozen gap of 10 s or more is dropped
    // whole and leaves the carry alone. A jump of 780 minutes (13 hours) still counts, 781 does
    // not. Hours and minutes wrap separately: 25:61 reads as 1:01 and 49:03 as 1:03, hence 2. A
    // clock that moved wins over the frozen flag.
    const Row rows[] = {
        {"a minute", {10, 0}, 1000, at(10, 1), 0, 1, 0},
        {"midnight", {23, 50}, 1000, at(0, 10), 0, 20, 0},
        {"still clock", {10, 0}, 1000, at(10, 0), 0, 0, 0},
        {"frozen, first second", {10, 0}, 1000, at(10, 0, true), 0, 0, 1000},
        {"frozen, fifth second", {10, 0}, 1000, at(10, 0, true), 4000, 1, 0},
        {"frozen, a carry over", {10, 0}, 3000, at(10, 0, true), 4500, 1, 2500},
        {"frozen, 12 s gap", {10, 0}, 12000, at(10, 0, true), 4000, 0, 4000},
        {"frozen, 10 s gap", {10, 0}, 10000, at(10, 0, true), 0, 0, 0},
        {"780 minutes", {1, 0}, 1000, at(14, 0), 300, 780, 0},
        {"781 minutes", {1, 0}, 1000, at(14, 1), 300, 0, 300},
        {"out of range values", {25, 61}, 1000, at(49, 3), 0, 2, 0},
        {"a moving clock clears the carry", {10, 0}, 1000, at(10, 2, true), 4900, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModState s;
        // Starting from 100 shows that minutes are added to the count and do not replace it.
        s.game_minutes = 100;
        s.last_tick_ms = kStart;
        s.last_game_time = row.before;
        s.clock_carry_ms = row.carry_before;
        job_clock_step(s, kStart + row.gap_ms, row.now);
        EXPECT_EQ(s.game_minutes, 100 + row.minutes_added);
        EXPECT_EQ(s.clock_carry_ms, row.carry_after);
        // The last tick and the last game time move on in every row, also where the gap or the
        // jump was thrown away; otherwise the next tick would measure the same stretch again.
        EXPECT_EQ(s.last_tick_ms, kStart + row.gap_ms);
        EXPECT_EQ(s.last_game_time, (GameTime{row.now.hour, row.now.minute}));
        EXPECT_EQ(s.player_pos, (MapPoint{1, 2}));
    }
}

TEST(JobClock, FiveFrozenSecondsMakeOneMinute) {
    ModState s;
    const u64 start = 7'200'000;
    job_clock_step(s, start, at(10, 0, true)); // the first tick only records the time
    EXPECT_EQ(s.game_minutes, 0u);
    // The carry grows by 1000 a call up to 4000; the fifth call reaches 5000, which becomes one
    // minute and leaves nothing over.
    for (u64 i = 1; i <= 5; ++i)
        job_clock_step(s, start + i * 1000, at(10, 0, true));
    EXPECT_EQ(s.game_minutes, 1u);
    EXPECT_EQ(s.clock_carry_ms, 0u);
}

TEST(JobClock, NoBossForgetsTheGameTimeOnly) {
    ModState s;
    s.last_game_time = GameTime{8, 0};
    s.last_tick_ms = 5000;
    s.clock_carry_ms = 1200;
    s.player_pos = MapPoint{3, 4};
    // An empty reading stands for a tick without the boss: only the game time is dropped, while
    // the tick time, the carry and the position keep their old values.
    job_clock_step(s, 9000, std::nullopt);
    EXPECT_FALSE(s.last_game_time.has_value());
    EXPECT_EQ(s.last_tick_ms, 5000u);
    EXPECT_EQ(s.clock_carry_ms, 1200u);
    EXPECT_EQ(s.player_pos, (MapPoint{3, 4}));
    // The next tick with the boss records the time and counts nothing.
    job_clock_step(s, 10000, at(9, 0));
    // Measured from the old 8:00 this would have been 60 minutes. With the game time forgotten,
    // 9:00 is just a new starting point.
    EXPECT_EQ(s.game_minutes, 0u);
    EXPECT_EQ(s.last_game_time, (GameTime{9, 0}));
}

class ModTick : public ModWorld {
protected:
    void SetUp() override {
        ModWorld::SetUp();
        player_ = game().spawn(standin::Kind::Ped, {{100, 200, 10}});
        game().set_player(&player_);
    }
    void TearDown() override {
        // The ride step is replaced through a hook outside the fixture, so it is put back here; a
        // replacement left in place would reach the tests that run afterwards.
        testing_only::set_ride_step(nullptr);
        ModWorld::TearDown();
    }
    // A failed ASSERT in here leaves only this helper: the test is marked as failed but its next
    // lines still run.
    void tick() { ASSERT_FALSE(tick_world(ctx(), cell()).error.has_value()); }

    standin::EntityRef player_;
};

TEST_F(ModTick, TheStandInClockIsReadFromTheGame) {
    game().set_clock(23, 59);
    std::optional<ClockReading> r = read_game_clock();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->hour, 23u);
    EXPECT_EQ(r->minute, 59u);
    EXPECT_FALSE(r->frozen);
    // One game minute after 23:59 has to wrap both the hour and the minute to zero.
    advance(standin::layout::mod_tick::kMsPerGameMinute);
    EXPECT_EQ(game().clock(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    game().set_clock_frozen(true);
    advance(60000);
    EXPECT_EQ(game().clock(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    EXPECT_TRUE(read_game_clock()->frozen);

    // Through the tick: the boss's position and the game's minutes.
    game().set_clock_frozen(false);
    // The first tick has no earlier game time and only records one. The two minutes expected below
    // come from the 4000 ms before the second tick.
    tick();
    advance(4000);
    tick();
    auto s = cell().borrow_shared();
    EXPECT_EQ(s->game_minutes, 2u);
    EXPECT_EQ(s->player_pos, (MapPoint{100, 200}));
}

TEST_F(ModTick, TheUnlockNoticesComeOnceYachtFirst) {
    {
        auto s = cell().borrow();
        s->successful_ops = 10;
        s->soldiers.resize(25);
    }
    tick();
    tick();
    // Comparing the whole list proves two things: the second tick repeats nothing, and ten
    // successes with 25 soldiers do not yet bring the jet notice.
    EXPECT_EQ(notifications(), (std::vector<std::string>{
                                   "Your managers want to discuss a major high-risk op (Luxury Yacht). Open Operations "
                                   "Managers -> Meet up with Managers!"}));
    // There are no managers or active jobs here, so the periodic save stays quiet and this one
    // save comes from the notice.
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    {
        auto s = cell().borrow();
        EXPECT_EQ(s->ops_log.front(), "[HIGH-RISK] Managers want to discuss The Yacht Job!");
        // The force unlocks both jobs, but the yacht has been announced already, so only the jet
        // notice is new.
        s->heist.force_unlocked = true;
    }
    tick();
    tick();
    ASSERT_EQ(notifications().size(), 2u);
    EXPECT_EQ(notifications()[1], "Your managers have a massive target: stealing a Military Jet! Open Operations "
                                  "Managers -> Meet up with Managers!");
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
}

TEST_F(ModTick, ForcedUnlockGivesBothNoticesInOneTick) {
    cell().borrow()->heist.force_unlocked = true;
    tick();
    ASSERT_EQ(notifications().size(), 2u);
    EXPECT_NE(notifications()[0].find("Luxury Yacht"), std::string::npos);
    EXPECT_NE(notifications()[1].find("Military Jet"), std::string::npos);
    auto s = cell().borrow_shared();
    EXPECT_EQ(s->ops_log.size(), 2u);
    // New log entries go to the front, so the jet, announced second, is on top.
    EXPECT_EQ(s->ops_log.front(), "[HIGH-RISK] Managers want to discuss the Military Jet Heist!");
}

TEST_F(ModTick, ThePeriodicSaveWritesOnlyWhileJobsOrManagersExist) {
    const u64 start = now_ms();
    tick();
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
    advance(60000);
    tick();
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
    EXPECT_EQ(cell().borrow_shared()->autosave_ms, start + 60000); // the check still moves on
    cell().borrow()->managers.resize(1);
    // The empty check a moment ago reset the interval, so the new manager has to wait a full 60000
    // ms: nothing at 59999, a save one millisecond later.
    advance(59999);
    tick();
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
    advance(1);
    tick();
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    cell().borrow()->managers.clear();
    cell().borrow()->active_ops.resize(1);
    cell().borrow()->active_ops[0].end_min = 100000; // still under way
    advance(60000);
    tick();
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
}

TEST_F(ModTick, ALedJobsTargetGetsItsMarkerOnceTheGameTakesIt) {
    {
        auto s = cell().borrow();
        s->active_ops.resize(2);
        for (ActiveOp& op : s->active_ops)
            op.end_min = 100000; // still under way
        s->active_ops[0].led = true;
        s->active_ops[0].kind = 2;
        s->active_ops[0].target_pos = MapPoint{300, 400};
        s->active_ops[1].target_pos = MapPoint{500, 600}; // dispatched, not led: no marker
    }
    // While the game cannot take a marker the job's blip stays empty, and that is what lets a
    // later tick try again.
    game().set_blip_manager(false);
    tick();
    EXPECT_FALSE(cell().borrow_shared()->active_ops[0].blip.has_value());
    game().set_blip_manager(true);
    tick();
    std::optional<u32> blip = cell().borrow_shared()->active_ops[0].blip;
    ASSERT_TRUE(blip.has_value());
    EXPECT_FALSE(cell().borrow_shared()->active_ops[1].blip.has_value());
    std::vector<standin::BlipView> blips = game().blips();
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0].sprite, standin::layout::mod_tick::kTargetSprite);
    EXPECT_EQ(blips[0].position.x, 300);
    EXPECT_EQ(blips[0].position.y, 400);
    EXPECT_EQ(blips[0].position.z, 10); // the boss's height
    EXPECT_EQ(blips[0].name, "Armored Convoy Hit");
    EXPECT_EQ(blips[0].colour, game_build::kBlipColourRed);
    // The stored blip keeps a further tick from adding a second marker for the same job.
    tick();
    EXPECT_EQ(game().blips().size(), 1u);
}

// Kind 0 calls another vehicle while it runs, kind 1 is dropped, the others go on.
bool ride_step_that_adds(RideTick& tick, CalledVehicle& v) {
    if (v.kind == 0) {
        CalledVehicle added;
        added.kind = 5;
        // The list grows in the middle of the pass. v is read again after this push_back, so it
        // must not refer to an element of this same list, which may move its storage when it
        // grows.
        tick.state.vehicles.push_back(added);
    }
    return v.kind != 1;
}

TEST_F(ModTick, TheVehiclePassKeepsWhatWasAddedMeanwhile) {
    testing_only::set_ride_step(ride_step_that_adds);
    {
        auto s = cell().borrow();
        for (u64 kind : {2, 0, 1, 3}) {
            CalledVehicle v;
            v.kind = kind;
            s->vehicles.push_back(v);
        }
    }
    tick();
    std::vector<u64> kinds;
    for (const CalledVehicle& v : cell().borrow_shared()->vehicles)
        kinds.push_back(v.kind);
    // The survivors keep their order, 1 is gone, and the vehicle added by kind 0 comes after them.
    // A pass that simply wrote its own list back would lose the 5.
    EXPECT_EQ(kinds, (std::vector<u64>{2, 0, 3, 5}));
    EXPECT_EQ(cell().borrow_shared()->board_ms, 0u); // the boss stands on foot
}

TEST_F(ModTick, TheTaskRunsAgainEverySecond) {
    ModTickTask task{1000, *state_, 0};
    const u64 t = now_ms();
    TimerAnswer a = task(ctx(), t);
    EXPECT_TRUE(a.again);
    // The next run is counted from the time handed in, one period of 1000 ms later.
    EXPECT_EQ(a.due, t + 1000);
}

} // namespace
