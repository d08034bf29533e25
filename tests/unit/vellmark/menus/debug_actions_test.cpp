// The Debug page's 19 actions through the one operation the menu, the phone and the test
// script share: each row's effect and message, the Ops Log line and the save, the counts
// that saturate, the reports that neither log nor save, and the rows past the last.
#include <algorithm>
#include <functional>

#include "tests/unit/vellmark/menus/page_text.h"
#include "tests/unit/vellmark/requests/favours_world.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/game/entities/entity_writes.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/menus/debug_page.h"
#include "vellmark/menus/menu_services.h"

namespace {

using namespace ormel;
namespace row = debug_row;

// Each test drives the debug rows through one call and then compares four things that call may
// touch: the mod state, the Ops Log kept inside it, the notifications shown, and the running count
// of saves. The state is rebuilt for each test, so rows influence each other only within one test.
class DebugActions : public FavoursWorld {
protected:
    void SetUp() override {
        FavoursWorld::SetUp();
        standin::GameImports::install(); // the saves write through the game's file imports
        standin::link_game_image(ORMEL_LINK);
        set_link_pointer();
        testing_only::reset_win32_cells();
    }
    // Takes the raw row number rather than a named row, so a test can also pass numbers past the
    // last one, up to the largest u64.
    Status run(u64 r) { return run_debug_action(ctx(), cell(), r); }
    // The handle from borrow() is a temporary that is gone once this returns, so tests keep a
    // plain reference and no open borrow while run() works on the same cell.
    ModState& s() { return *state_->cell().borrow(); }
    // Matches whole lines only, so an expected text must carry its "vellmark: " prefix, and a
    // longer line that merely contains it does not count.
    usize count_logged(std::string_view line) {
        const std::vector<std::string> lines = log_messages(host());
        return static_cast<usize>(std::count(lines.begin(), lines.end(), line));
    }
};

// The rows run in table order against one state, and some lean on what earlier rows left. Moving,
// adding or dropping a row can therefore change what a later one starts from.
TEST_F(DebugActions, EachRowChangesTheStateLogsItAndSaves) {
    // An empty before means the row starts from the state as it stands. The message is checked
    // twice, in the Ops Log and as the notification, and also labels a failure.
    struct Row {
        u64 row;
        std::function<void(ModState&)> before;
        std::function<bool(const ModState&)> after;
        std::string message;
    };
    // Two soldiers with different terms left and one who is free, so the expected count is 2, not
    // the roster's 3.
    const auto jailed = [](ModState& s) {
        s.soldiers = {soldier(1, "Rico", SoldierStatus::imprisoned(500)), soldier(2, "Kilo"),
                      soldier(3, "Dex", SoldierStatus::imprisoned(900))};
    };
    // Several rows sit on a limit. Rep 4294966296 + 1000 would be one past the u32 maximum, so it
    // stops at 4294967295; the clock and the Safe stop at the u64 maximum in the same way.
    // Unlocking tiers raises Rep 20 to 3000 but leaves 5000 alone. Garage 0x7FF is eleven set
    // bits. High-risk unlock and free calls each run twice in a row because the second run undoes
    // the first, while a repeated yacht grant keeps the yacht.
    const Row rows[] = {
        {row::kRep50, [](ModState& s) { s.rep = 10; }, [](const ModState& s) { return s.rep == 60; },
         "[Debug] +50 Rep (now 60)."},
        {row::kRep1000, [](ModState& s) { s.rep = 0xFFFFFFFFu - 999; },
         [](const ModState& s) { return s.rep == 0xFFFFFFFFu; }, "[Debug] +1000 Rep (now 4294967295)."},
        {row::kRepZero, [](ModState& s) { s.rep = 700; }, [](const ModState& s) { return s.rep == 0; },
         "[Debug] Rep set to 0."},
        {row::kUnlockTiers, [](ModState& s) { s.rep = 5000; }, [](const ModState& s) { return s.rep == 5000; },
         "[Debug] All tiers unlocked (Rep 5000)."},
        {row::kUnlockTiers, [](ModState& s) { s.rep = 20; }, [](const ModState& s) { return s.rep == 3000; },
         "[Debug] All tiers unlocked (Rep 3000)."},
        {row::kFinishJobs,
         [](ModState& s) {
             // The clock stands at 900 and the three jobs would end at 2000, 1000 and 5000. All of
             // them are pulled back to 900, and the count of 3 is two squad jobs plus the heist.
             s.game_minutes = 900;
             s.active_ops.resize(2);
             s.active_ops[0].end_min = 2000;
             s.active_ops[1].end_min = 1000;
             s.heist.op = OpUnderway{{4}, 100, 5000, HighRiskOp::Yacht};
         },
         [](const ModState& s) {
             return s.active_ops[0].end_min == 900 && s.active_ops[1].end_min == 900 && s.heist.op->end_min == 900;
         },
         "[Debug] 3 running job(s) come back now."},
        {row::kFinishJobs,
         [](ModState& s) {
             // The row before left its jobs in the state, so both places are emptied here to reach
             // the count of 0.
             s.active_ops.clear();
             s.heist.op.reset();
         },
         [](const ModState&) { return true; }, "[Debug] 0 running job(s) come back now."},
        {row::kReleaseJailed, jailed,
         [](const ModState& s) {
             // Walks the whole roster, so the soldier who was never jailed must still be Available
             // too.
             for (const Soldier& x : s.soldiers)
                 if (!x.status.is(SoldierStatus::Kind::Available))
                     return false;
             return true;
         },
         "[Debug] Released 2 jailed soldier(s)."},
        {row::kSkipThreeHours, [](ModState& s) { s.game_minutes = ~u64{0} - 10; },
         [](const ModState& s) { return s.game_minutes == ~u64{0}; },
         "[Debug] Ostrel clock +3 game hours (jobs, managers, recruiter)."},
        {row::kCashToSafe, [](ModState& s) { s.safe = 1500; }, [](const ModState& s) { return s.safe == 251500; },
         "[Debug] +$250,000 to the Safe (now $251,500)."},
        {row::kCashToSafe, [](ModState& s) { s.safe = ~u64{0} - 5; },
         [](const ModState& s) { return s.safe == ~u64{0}; },
         "[Debug] +$250,000 to the Safe (now $18,446,744,073,709,551,615)."},
        {row::kOwnEveryVehicle, [](ModState& s) { s.garage = 0x4; }, [](const ModState& s) { return s.garage == 0x7FF; },
         "[Debug] You own every garage vehicle."},
        {row::kResetInvestments,
         [](ModState& s) {
             // Three different levels show that each name in the message goes with its own slot.
             // The message quotes the old levels, so they have to be read before they are zeroed.
             s.upgrades = {3, 1, 2};
         },
         [](const ModState& s) {
             return s.upgrades == std::array<u8, 3>{0, 0, 0};
         },
         "[Debug] Gang investments reset (Armory 3 -> 0, Intel Network 1 -> 0, Front Businesses 2 -> 0). No money "
         "refunded."},
        {row::kUnlockHighRisk, [](ModState& s) { s.heist.force_unlocked = false; },
         [](const ModState& s) { return s.heist.force_unlocked; },
         "[Debug] High-Risk Ops (Yacht Job & Military Jet Heist) force-unlocked!"},
        {row::kUnlockHighRisk,
         {},
         [](const ModState& s) { return !s.heist.force_unlocked; },
         "[Debug] High-Risk Ops returned to normal unlock thresholds."},
        {row::kFreeCalls,
         {},
         [](const ModState& s) { return s.free_calls; },
         "[Debug] Vehicle call-in fees waived for this session."},
        {row::kFreeCalls, {}, [](const ModState& s) { return !s.free_calls; }, "[Debug] Vehicle call-in fees restored."},
        {row::kOwnYacht,
         {},
         [](const ModState& s) { return s.heist.force_unlocked && s.heist.yacht_accepted && s.heist.yacht_owned; },
         "[Debug] Owned Luxury Yacht unlocked! Open High-Risk Ops -> The Yacht Job or Garage to travel there."},
        {row::kOwnYacht,
         {},
         [](const ModState& s) { return s.heist.yacht_owned; },
         "[Debug] Owned Luxury Yacht unlocked! Open High-Risk Ops -> The Yacht Job or Garage to travel there."},
        {row::kOwnJet,
         {},
         [](const ModState& s) { return s.heist.force_unlocked && s.heist.jet_accepted && s.heist.jet_owned; },
         "[Debug] Owned Military Jet (P-996 LAZER) unlocked! Call it from High-Risk Ops or Garage."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        // Calling an empty std::function throws, so rows without a preparation step must be
        // skipped here.
        if (r.before)
            r.before(s());
        // Read just before the run, so that only saves made by this row enter the comparison
        // below.
        const u64 saves = testing_only::mod_state_saves();
        ASSERT_TRUE(run(r.row).is_ok());
        EXPECT_TRUE(r.after(s()));
        // The Ops Log keeps its newest line at the front, while the notifications keep theirs at
        // the back.
        EXPECT_EQ(s().ops_log.front(), r.message);
        EXPECT_EQ(notifications().back(), r.message);
        EXPECT_EQ(testing_only::mod_state_saves(), saves + 1);
    }
}

TEST_F(DebugActions, TestSoldiersFillTheRosterUpToTheCapAndNeverReuseAnId) {
    s().rep = 0;
    // The cap comes from the game rule rather than a literal, so the expected messages follow it
    // if it changes.
    const u32 cap = soldier_cap_for_rep(0);
    struct Row {
        usize roster;
        u32 next_id;
        std::string message;
        usize added;
    };
    // Four are added when there is room, one when a single place is left, none when the roster is
    // full. In the last row the ids kLastCrewId - 2 and kLastCrewId - 1 are handed out, and then
    // next_id equals kLastCrewId and adding stops at 2 despite free places.
    const Row rows[] = {
        {0, 1, format("[Debug] +4 soldier(s) (crew 4/{}).", cap), 4},
        {cap - 1, 40, format("[Debug] +1 soldier(s) (crew {}/{}).", cap, cap), 1},
        {cap, 40, format("[Debug] +0 soldier(s) (crew {}/{}).", cap, cap), 0},
        // The last id is never given: the roster stops short of it.
        {0, kLastCrewId - 2, format("[Debug] +2 soldier(s) (crew 2/{}).", cap), 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        s().soldiers.clear();
        for (usize i = 0; i < r.roster; ++i)
            s().soldiers.push_back(soldier(static_cast<u32>(1000 + i), "Old"));
        s().next_id = r.next_id;
        ASSERT_TRUE(run(row::kFourSoldiers).is_ok());
        EXPECT_EQ(notifications().back(), r.message);
        // An assertion rather than an expectation, because the loop below indexes the new
        // soldiers. They are appended behind the existing roster, in id order.
        ASSERT_EQ(s().soldiers.size(), r.roster + r.added);
        for (usize i = 0; i < r.added; ++i) {
            const Soldier& added = s().soldiers[r.roster + i];
            EXPECT_EQ(added.id, r.next_id + i);
            EXPECT_FALSE(added.name.empty());
            EXPECT_TRUE(added.status.is(SoldierStatus::Kind::Available));
        }
        // The counter moves by the number really added, not by four, so a full roster uses up no
        // ids.
        EXPECT_EQ(s().next_id, r.next_id + r.added);
    }
}

TEST_F(DebugActions, ReportsOnTheGarageAndCalledVehiclesWriteTheModLog) {
    // Until the garage catalog answers, no kind has a model.
    ASSERT_TRUE(run(row::kCheckGarageModels).is_ok());
    EXPECT_EQ(notifications().back(), "[Debug] Garage models found: 0/11 (see the mod log).");
    EXPECT_EQ(count_logged("vellmark: garage Off-road pickup -> no model"), 1u);
    EXPECT_EQ(count_logged("vellmark: garage Race car -> no model"), 1u);
    // The vehicle check neither logs onto the Ops Log nor saves.
    s().vehicles.resize(2);
    // Both baselines are taken after the garage check, so nothing that check wrote or saved is
    // counted against the vehicle check.
    const usize log_lines = s().ops_log.size();
    const u64 saves = testing_only::mod_state_saves();
    ASSERT_TRUE(run(row::kCheckCalledVehicle).is_ok());
    EXPECT_EQ(notifications().back(), "[Debug] No called vehicle in the world (2 tracked).");
    EXPECT_EQ(count_logged("vellmark: [Debug] No called vehicle in the world (2 tracked)."), 1u);
    EXPECT_EQ(s().ops_log.size(), log_lines);
    EXPECT_EQ(testing_only::mod_state_saves(), saves);
    // Without a player this report still succeeds and only its message changes, unlike the
    // position row, which returns an error.
    game().set_player(nullptr);
    ASSERT_TRUE(run(row::kCheckCalledVehicle).is_ok());
    EXPECT_EQ(notifications().back(), "[Debug] Not in the world.");
}

TEST_F(DebugActions, LogMyPositionNamesTheSeatAndHandsBackAMissingBoss) {
    // The coordinates have more digits than the message shows: 12.34 prints as 12.3, -56.78 as
    // -56.8 and 9.05 as 9.1.
    ASSERT_TRUE(set_ped_position(player_ped(), {12.34f, -56.78f, 9.05f}).is_ok());
    // The heading is set in radians and printed in degrees: 1.5707963 is a quarter turn, hence 90.
    ASSERT_TRUE(set_heading(player_ped(), 1.5707963f).is_ok());
    const standin::EntityRef car = game().spawn(standin::Kind::Vehicle, {{12, -56, 9}});
    game().seat(player(), car, standin::SeatWay::SeatComponent);
    ASSERT_TRUE(run(row::kLogPosition).is_ok());
    const std::string p = "Position x 12.3, y -56.8, z 9.1, heading 90 (in a vehicle)";
    EXPECT_EQ(notifications().back(), p + ". Also in the Ops Log and the mod log.");
    // One run adds two Ops Log lines: the "[POS]" line first, then the common message, which
    // therefore ends up in front of it.
    ASSERT_GE(s().ops_log.size(), 2u);
    EXPECT_EQ(s().ops_log[0], p + ". Also in the Ops Log and the mod log.");
    EXPECT_EQ(s().ops_log[1], "[POS] " + p);
    EXPECT_EQ(count_logged("vellmark: " + p), 1u);

    game().set_player(nullptr);
    // This local count hides the shown() helper for the rest of the test.
    const usize shown = notifications().size();
    const u64 saves = testing_only::mod_state_saves();
    EXPECT_EQ(run(row::kLogPosition).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(notifications().size(), shown);
    EXPECT_EQ(testing_only::mod_state_saves(), saves);
}

TEST_F(DebugActions, ARowPastTheLastDoesNothingAndAMissingFeedIsReportedAfterTheChange) {
    const ModState before = s();
    // kCount is the first number past the rows, and the largest u64 would expose a row number cut
    // down to a smaller type. Both return success and change nothing.
    EXPECT_TRUE(run(row::kCount).is_ok());
    EXPECT_TRUE(run(~u64{0}).is_ok());
    EXPECT_EQ(s().ops_log, before.ops_log);
    EXPECT_TRUE(notifications().empty());

    // With the feed off the row reports NotInGame, yet Rep has already gone from 5 to 255 and the
    // log line is written. An error from this call therefore does not mean that nothing happened.
    game().set_feed(false);
    s().rep = 5;
    EXPECT_EQ(run(row::kRep250).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(s().rep, 255u);
    EXPECT_EQ(s().ops_log.front(), "[Debug] +250 Rep (now 255).");
}

TEST_F(DebugActions, ThePageListsTheRowsWithWhatTheyRead) {
    {
        // The braces end this borrow before the page is built from the same state below.
        auto st = cell().borrow();
        st->rep = 120;
        // Three whole days and 75 minutes; the page drops the days and shows 1h 15m.
        st->game_minutes = 1440 * 3 + 75;
        st->safe = 1234567;
        st->active_ops.resize(3);
        st->soldiers = {soldier(1, "Rico", SoldierStatus::imprisoned(100)), soldier(2, "Kilo")};
        st->heist.yacht_owned = true;
        st->free_calls = true;
    }
    const PagePlan plan = page_debug(s());
    ASSERT_EQ(plan.rows.size(), 19u);
    const std::vector<std::string> rows = shown(plan);
    EXPECT_EQ(rows[0], "+50 Rep = Rep 120");
    EXPECT_EQ(rows[4], "Unlock All Tiers = 3000 Rep");
    EXPECT_EQ(rows[5], "Finish Running Jobs Now = 3 active");
    EXPECT_EQ(rows[6], "Release All Jailed = 1 jailed");
    EXPECT_EQ(rows[7], "Skip 3 Game Hours (jobs) = clock 1h 15m");
    EXPECT_EQ(rows[8], "+$250,000 to the Safe = $1,234,567");
    EXPECT_EQ(rows[9], "Check Garage Models");
    EXPECT_EQ(rows[10], "+4 Soldiers = 2 crew");
    // Owning the yacht alone does not change this row; it reads the force-unlock flag, which is
    // still off.
    EXPECT_EQ(rows[15], "Unlock High-Risk Ops = Normal");
    EXPECT_EQ(rows[16], "Free Vehicle Calls = On (free)");
    EXPECT_EQ(rows[17], "Debug: Own Luxury Yacht Now = Owned");
    EXPECT_EQ(rows[18], "Debug: Own Military Jet Now = Grant");
    // Each row's action carries the row's own index, so the page order and the action numbers must
    // stay in step.
    for (u32 i = 0; i < 19; ++i)
        EXPECT_EQ(plan.actions[i], (RowAction{RowAction::Kind::DebugRow, i}));
}

} // namespace
