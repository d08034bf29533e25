// The boss's side of the high-risk ops in the stand-in game: preps, the Elite Unit, the
// yacht's approach craft, the launch's rules and crew, and an op launched through the
// service that the mod tick resolves once the job clock passes its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/ormel/game/fixture_play.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/high_risk_resolve.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/high_risk/high_risk_ops.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/tick/mod_tick.h"

namespace {

using namespace ormel;

// Stealth is set equal to combat, so a test that needs them to differ must change one afterwards.
Soldier soldier(u32 id, u8 cmb, bool elite = false, SoldierStatus status = SoldierStatus::available()) {
    Soldier s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.cmb = cmb;
    s.stl = cmb;
    s.elite = elite;
    s.status = status;
    return s;
}

// An accepted yacht and jet and a roster of `crew` soldiers (ids from 1, CMB 1 to 9).
ModState accepted_ops(usize crew, u64 safe = 5'000'000) {
    // Both ops are accepted but no prep is done and nobody is committed. The clock starts at
    // 90,000, and the end minutes expected in the tests are counted from there.
    ModState s;
    s.safe = safe;
    s.game_minutes = 90'000;
    s.morale = 60;
    s.heist.yacht_accepted = s.heist.jet_accepted = true;
    // Combat runs from 1 to 9 and starts over: id 9 has 9, id 10 has 1 again, and a roster of 14
    // ends with id 14 at 5.
    for (usize i = 0; i < crew; ++i)
        s.soldiers.push_back(soldier(static_cast<u32>(i + 1), static_cast<u8>(1 + i % 9)));
    return s;
}

// Fills in the three yacht steps without paying for them, so the safe and the ops log stay
// untouched. Acceptance is a separate flag that the caller must have set.
void all_yacht_preps(ModState& s) {
    s.heist.yacht_elite = s.heist.yacht_bribe = true;
    s.heist.yacht_approach = yacht_approach::kSpeedboat;
}

class HighRiskOps : public GamePlayWorld {
protected:
    // The wallet is emptied because payments count it along with the safe, and the expected texts
    // quote both sums. The save counter is reset so that tests can compare it with exact numbers.
    void SetUp() override {
        GamePlayWorld::SetUp();
        standin::GameImports::install();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        set_link_pointer();
        game().set_item_count(player(), kCash, 0);
        testing_only::reset_mod_state_saves();
    }
    // Keeps the order in which the texts were shown, so back() is the latest notification. Other
    // kinds of screen text are left out.
    std::vector<std::string> notifications() {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game().screen_texts())
            if (t.kind == standin::ScreenText::Kind::Notification)
                out.push_back(t.text);
        return out;
    }
};

TEST_F(HighRiskOps, Preps) {
    const std::string kMeetFirst = "Meet up with your managers first to green-light this op.";
    const struct {
        HighRiskOp op;
        u64 prep;
        std::string name;
        u64 price;
        // A pointer to the member that the prep should set, so one loop can check a different flag
        // in each row.
        bool HeistState::*flag;
    } preps[] = {
        {HighRiskOp::Yacht, 3, "Harbor Patrol Bribe & Coastal Intel", 120000, &HeistState::yacht_bribe},
        {HighRiskOp::MilitaryJet, 1, "Airfield Inside Man & Security Keycards", 250000, &HeistState::jet_inside},
        {HighRiskOp::MilitaryJet, 3, "Radar Jammer & Extraction Chopper", 350000, &HeistState::jet_jammer},
    };
    for (const auto& p : preps) {
        SCOPED_TRACE(p.name);
        // Only the row's own op loses its acceptance while the other keeps it, which shows that
        // the check looks at the right op.
        ModState s = accepted_ops(0, 400'000);
        (p.op == HighRiskOp::Yacht ? s.heist.yacht_accepted : s.heist.jet_accepted) = false;
        HeistActionOutcome out = buy_heist_prep(s, p.op, p.prep);
        EXPECT_EQ(out.notification, kMeetFirst);
        EXPECT_FALSE(out.changed);
        EXPECT_EQ(s.safe, 400'000u);

        s = accepted_ops(0, 400'000);
        out = buy_heist_prep(s, p.op, p.prep);
        EXPECT_TRUE(out.changed);
        EXPECT_EQ(out.notification, p.name + " complete!");
        EXPECT_TRUE(s.heist.*p.flag);
        EXPECT_EQ(s.safe, 400'000 - p.price);
        EXPECT_EQ(s.ops_log.front(), "[HIGH-RISK] Completed " + p.name + " (" +
                                         (p.price == 120000   ? "$120,000"
                                          : p.price == 250000 ? "$250,000"
                                                              : "$350,000") +
                                         ")");
        // Buying the same prep twice must not charge twice: the safe stays at the balance left by
        // the first purchase.
        out = buy_heist_prep(s, p.op, p.prep);
        EXPECT_EQ(out.notification, p.name + " is already complete.");
        EXPECT_EQ(s.safe, 400'000 - p.price);
    }

    // The yacht's other steps are not bought this way, nor is the jet's Elite Unit.
    const std::pair<HighRiskOp, u64> others[] = {{HighRiskOp::Yacht, 1},
                                                 {HighRiskOp::Yacht, 2},
                                                 {HighRiskOp::MilitaryJet, 2},
                                                 {HighRiskOp::MilitaryJet, 0},
                                                 {HighRiskOp::Yacht, 4}};
    // Yacht steps 1 and 2 and jet step 2 have actions of their own, while 0 and 4 are outside the
    // three steps. Each must be ignored without a text, with the heist state and the safe
    // unchanged.
    for (const auto& [op, prep] : others) {
        ModState s = accepted_ops(0);
        const HeistState before = s.heist;
        const HeistActionOutcome out = buy_heist_prep(s, op, prep);
        EXPECT_FALSE(out.changed);
        EXPECT_TRUE(out.notification.empty());
        EXPECT_EQ(s.heist, before);
        EXPECT_EQ(s.safe, 5'000'000u);
    }

    // Short of money: the pay operation's text, nothing bought.
    ModState s = accepted_ops(0, 100'000);
    // Safe and wallet are added up before the refusal: 100,000 + 5,000 = 105,000, still below
    // 120,000.
    game().set_item_count(player(), kCash, 5000);
    const HeistActionOutcome out = buy_heist_prep(s, HighRiskOp::Yacht, 3);
    EXPECT_EQ(out.notification, "Need $120,000 (Safe $100,000 + wallet $5,000 = $105,000).");
    EXPECT_FALSE(s.heist.yacht_bribe);
    EXPECT_TRUE(s.ops_log.empty());
}

TEST_F(HighRiskOps, EliteTrainingPromotesTheBestOfTheWholeRoster) {
    // Twelve soldiers, five of them jailed: the training counts them all.
    ModState s;
    // Enough for one yacht training at 150,000, which leaves the 50,000 checked below.
    s.safe = 200'000;
    s.heist.yacht_accepted = true;
    // Combat by roster position, so the value at index i belongs to id i + 1. The equal 9s and 7s
    // are there to test how ties are ordered.
    const u8 cmb[] = {4, 9, 10, 7, 9, 2, 7, 7, 3, 1, 5, 6};
    for (u32 i = 0; i < 12; ++i)
        s.soldiers.push_back(
            soldier(i + 1, cmb[i], i == 2, i >= 7 ? SoldierStatus::imprisoned(7500) : SoldierStatus::available()));
    s.soldiers[2].stl = 10;
    // One soldier below the minimum of 12. The refusal has to come before the payment, so the safe
    // keeps its 200,000.
    s.soldiers.pop_back();
    HeistActionOutcome out = train_elite_unit(s, HighRiskOp::Yacht);
    EXPECT_EQ(out.notification, "Need at least 12 soldiers in your crew to train an Elite Unit (have 11).");
    EXPECT_EQ(s.safe, 200'000u);
    // Id 12 comes back with the same combat but Available, so ids 8 to 11 are the jailed ones when
    // the training goes through.
    s.soldiers.push_back(soldier(12, 6));

    out = train_elite_unit(s, HighRiskOp::Yacht);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.notification, "Elite Unit ready! 6 veterans promoted to Elite for The Yacht Job.");
    EXPECT_EQ(s.ops_log.front(), "[HIGH-RISK] Trained 6 Elite soldiers for The Yacht Job ($150,000)");
    EXPECT_EQ(s.safe, 50'000u);
    EXPECT_TRUE(s.heist.yacht_elite);
    // By CMB, roster order among equals: ids 3 (10), 2 and 5 (9), 4, 7 and 8 (7); id 12 (6) is left out.
    std::vector<u32> elite;
    // Collected in roster order, not in the order of promotion, which is why the expected ids are
    // ascending.
    for (const Soldier& x : s.soldiers)
        if (x.elite)
            elite.push_back(x.id);
    EXPECT_EQ(elite, (std::vector<u32>{2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(s.soldiers[2].cmb, 10); // capped, and trained again though elite already
    EXPECT_EQ(s.soldiers[2].stl, 10);
    // Training adds one point up to a cap of 10: id 2 goes from 9 to 10 and the jailed id 8 from 7
    // to 8, while id 12, not chosen, keeps its 6.
    EXPECT_EQ(s.soldiers[1].cmb, 10);
    EXPECT_EQ(s.soldiers[1].stl, 10);
    EXPECT_EQ(s.soldiers[7].cmb, 8); // jailed, still trained
    EXPECT_EQ(s.soldiers[11].cmb, 6);

    // Only 50,000 is left, too little for another training, yet the answer is that the unit is
    // trained. That check therefore comes before the payment.
    out = train_elite_unit(s, HighRiskOp::Yacht);
    EXPECT_EQ(out.notification, "Your Elite Unit is already trained for this op.");
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(train_elite_unit(s, HighRiskOp::MilitaryJet).notification,
              "Meet up with your managers first to green-light this op.");

    // Short of money: the pay operation's text, and nobody is promoted.
    ModState jet = accepted_ops(20, 299'000);
    // A copy of the whole roster, so that a refused payment is shown to leave every soldier's
    // combat, stealth and elite mark alone.
    const std::vector<Soldier> untrained = jet.soldiers;
    out = train_elite_unit(jet, HighRiskOp::MilitaryJet);
    EXPECT_EQ(out.notification, "Need $300,000 (Safe $299,000 + wallet $0 = $299,000).");
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(jet.soldiers, untrained);
    EXPECT_FALSE(jet.heist.jet_elite);
    // Exactly the price: a payment that empties the safe to 0 is accepted.
    jet.safe = 300'000;
    out = train_elite_unit(jet, HighRiskOp::MilitaryJet);
    EXPECT_EQ(out.notification, "Elite Unit ready! 8 veterans promoted to Elite for Military Jet Heist.");
    EXPECT_EQ(jet.safe, 0u);
    EXPECT_TRUE(jet.heist.jet_elite);
    EXPECT_FALSE(jet.heist.yacht_elite);
}

TEST_F(HighRiskOps, ApproachTransitions) {
    // Each row starts from its own fresh state. Moving up costs the difference between the prices:
    // Speedboat is 85,000 and Sea Heli 220,000, so going from 1 to 2 costs 135,000. From 2, a
    // wanted value of 9 steps down to 1, while 3 asked for from 0 or 1 does nothing.
    const struct {
        u8 current;
        u64 wanted;
        u8 after;
        u64 paid;
        std::string text; // the notification; empty when nothing happens
        std::string log;
    } rows[] = {
        {0, 1, 1, 85000, "Yacht Prep 1/3 complete: Speedboat (+10%) staged.",
         "[YACHT PREP] Approach staged: Speedboat (+10%) ($85,000)"},
        {0, 2, 2, 220000, "Yacht Prep 1/3 complete: Sea Heli (+20%) staged.",
         "[YACHT PREP] Approach staged: Sea Heli (+20%) ($220,000)"},
        {1, 2, 2, 135000, "Yacht Prep 1/3 complete: Sea Heli (+20%) staged.",
         "[YACHT PREP] Approach staged: Sea Heli (+20%) ($135,000)"},
        // Stepping down is free: no refund, no payment, and still logged.
        {2, 1, 1, 0, "Yacht Prep 1/3 complete: Speedboat (+10%) staged.",
         "[YACHT PREP] Approach staged: Speedboat (+10%) ($0)"},
        {2, 9, 1, 0, "Yacht Prep 1/3 complete: Speedboat (+10%) staged.",
         "[YACHT PREP] Approach staged: Speedboat (+10%) ($0)"},
        {1, 1, 1, 0, "That approach vehicle is already staged.", ""},
        {2, 2, 2, 0, "That approach vehicle is already staged.", ""},
        {0, 0, 0, 0, "", ""},
        {1, 0, 1, 0, "", ""},
        {2, 0, 2, 0, "", ""},
        {0, 3, 0, 0, "", ""},
        {1, 3, 1, 0, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "from " << int(r.current) << " to " << r.wanted);
        ModState s = accepted_ops(0, 1'000'000);
        s.heist.yacht_approach = r.current;
        const HeistActionOutcome out = stage_approach_vehicle(s, r.wanted);
        EXPECT_EQ(out.notification, r.text);
        // An empty log text marks a row where nothing changes, even if a notification is shown, as
        // when the vehicle is already staged.
        EXPECT_EQ(out.changed, !r.log.empty());
        EXPECT_EQ(s.heist.yacht_approach, r.after);
        EXPECT_EQ(s.safe, 1'000'000 - r.paid);
        // The log can be empty here, and front() on an empty container is undefined, so that case
        // is compared as an empty string.
        EXPECT_EQ(s.ops_log.empty() ? std::string() : s.ops_log.front(), r.log);
    }

    ModState s = accepted_ops(0, 1'000'000);
    s.heist.yacht_owned = true;
    EXPECT_EQ(stage_approach_vehicle(s, 1).notification, "You already own the Luxury Yacht!");
    // Ownership is cleared again so that the next refusal can only come from the missing
    // acceptance.
    s.heist.yacht_owned = false;
    s.heist.yacht_accepted = false;
    EXPECT_EQ(stage_approach_vehicle(s, 1).notification,
              "Meet up with your managers first (Managers -> Meet up with Managers).");
    s.heist.yacht_accepted = true;
    s.safe = 80'000;
    EXPECT_EQ(stage_approach_vehicle(s, 1).notification, "Need $85,000 (Safe $80,000 + wallet $0 = $80,000).");
    EXPECT_EQ(s.heist.yacht_approach, 0);
    EXPECT_EQ(s.safe, 80'000u);
}

TEST_F(HighRiskOps, TheLaunchRules) {
    const std::string kUnready = "Finish the Manager Briefing and all 3 prep steps before launching.";
    {
        // Each missing step, an owned prize or an unaccepted op keeps it on the ground.
        const auto missing = std::vector<void (*)(ModState&)>{
            [](ModState& s) { s.heist.yacht_bribe = false; }, [](ModState& s) { s.heist.yacht_elite = false; },
            [](ModState& s) { s.heist.yacht_approach = 0; },  [](ModState& s) { s.heist.yacht_accepted = false; },
            [](ModState& s) { s.heist.yacht_owned = true; },
        };
        // Every round starts from a fully prepared yacht op with 30 soldiers, so the single change
        // is the only thing that can stop the launch.
        for (auto change : missing) {
            ModState s = accepted_ops(30);
            all_yacht_preps(s);
            change(s);
            EXPECT_EQ(launch_high_risk_op(s, HighRiskOp::Yacht).notification, kUnready);
            EXPECT_FALSE(s.heist.op.has_value());
        }
        // The jet has two of its three steps here; only the jammer is missing.
        ModState s = accepted_ops(30);
        s.heist.jet_inside = s.heist.jet_elite = true;
        EXPECT_EQ(launch_high_risk_op(s, HighRiskOp::MilitaryJet).notification, kUnready);
    }

    // 11 Available and the rest jailed: no launch, though the Elite Unit can still train.
    ModState s = accepted_ops(16);
    s.heist.yacht_bribe = true;
    s.heist.yacht_approach = yacht_approach::kSeaHeli;
    // Jails ids 12 to 16, leaving 11 Available, one short of the 12 the launch needs. Training
    // counts the full 16 and still goes through.
    for (usize i = 11; i < 16; ++i)
        s.soldiers[i].status = SoldierStatus::imprisoned(7500);
    EXPECT_TRUE(train_elite_unit(s, HighRiskOp::Yacht).changed);
    // Copied after the training, which changes the soldiers itself, so the comparison shows only
    // what the refused launch did.
    const std::vector<Soldier> roster = s.soldiers;
    HeistActionOutcome out = launch_high_risk_op(s, HighRiskOp::Yacht);
    EXPECT_EQ(out.notification, "Need 12 Available soldiers to launch The Yacht Job (have 11).");
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(s.soldiers, roster);
    EXPECT_FALSE(s.heist.op.has_value());

    // One op at a time, even the other op.
    s.soldiers[11].status = SoldierStatus::available();
    // This op's end minute, 20, is long past on a clock at 90,000. It still blocks a launch,
    // because an op counts as underway until it has been resolved and removed.
    s.heist.op = OpUnderway{{1}, 10, 20, HighRiskOp::MilitaryJet};
    EXPECT_EQ(launch_high_risk_op(s, HighRiskOp::Yacht).notification, "A High-Risk Op is already underway!");
    s.heist.op.reset();
    EXPECT_TRUE(launch_high_risk_op(s, HighRiskOp::Yacht).changed);
    // The jet has none of its preps, yet the answer is about the op underway, so that check comes
    // before the one for missing steps.
    EXPECT_EQ(launch_high_risk_op(s, HighRiskOp::MilitaryJet).notification, "A High-Risk Op is already underway!");
    EXPECT_EQ(s.heist.op->op, HighRiskOp::Yacht);
}

TEST_F(HighRiskOps, TheLaunchCommitsEliteFirstThenByCombat) {
    ModState s;
    s.game_minutes = 90'000;
    s.morale = 60;
    s.upgrades = {1, 2, 0};
    s.heist.jet_accepted = true;
    s.heist.jet_inside = s.heist.jet_elite = s.heist.jet_jammer = true;
    // Ids 1 to 24; elite: 5 (CMB 3), 9 (CMB 6), 20 (CMB 3); id 2 is out on a job.
    for (u32 id = 1; id <= 24; ++id)
        s.soldiers.push_back(soldier(id, static_cast<u8>(id % 10 + 1), id == 5 || id == 9 || id == 20));
    // The elite soldiers get low combat values, ids 5 and 20 at 3 and id 9 at 6. Sorted by combat
    // alone they would come behind id 19 at 10, so their place at the front can only come from
    // being elite.
    s.soldiers[4].cmb = 3;
    s.soldiers[8].cmb = 6;
    s.soldiers[19].cmb = 3;
    // With combat 3, id 2 would be chosen ahead of id 1, who has 2, if soldiers already out were
    // not skipped.
    s.soldiers[1].status = SoldierStatus::on_mission(90'100);

    const HeistActionOutcome out = launch_high_risk_op(s, HighRiskOp::MilitaryJet);
    ASSERT_TRUE(out.changed);
    // Worked out again after the launch has changed the soldiers' statuses, and it must still give
    // the 72 shown in the notification.
    const u32 odds = high_risk_odds(s, HighRiskOp::MilitaryJet);
    EXPECT_EQ(odds, 15u + 15 + 18 + 17 + 1 + 6);
    EXPECT_EQ(out.notification, "Military Jet Heist launched! 20 soldiers committed (72% odds, ~12h 00m). Expect heavy "
                                "resistance.");
    EXPECT_EQ(s.ops_log.front(), "[HIGH-RISK] Launched Military Jet Heist (20 crew, 72% odds, ~12h 00m)");
    ASSERT_TRUE(s.heist.op.has_value());
    // The three elite first (CMB order, roster order among equals), then CMB 10 down;
    // the four left over are the lowest CMB, and id 2 was not Available.
    EXPECT_EQ(s.heist.op->crew,
              (std::vector<u32>{9, 5, 20, 19, 8, 18, 7, 17, 6, 16, 15, 4, 14, 24, 3, 13, 23, 12, 22, 1}));
    EXPECT_EQ(s.heist.op->start_min, 90'000u);
    // Twelve hours are 720 minutes on the job clock: 90,000 + 720 = 90,720.
    EXPECT_EQ(s.heist.op->end_min, 90'720u);
    // 23 soldiers are Available for 20 places, so ids 10, 11 and 21 stay home. Id 1 gets the last
    // place over 11 and 21, all with combat 2, by roster order. Id 2 must keep the end minute of
    // the job it was already on.
    for (const Soldier& x : s.soldiers) {
        SCOPED_TRACE(x.id);
        const bool committed = std::find(s.heist.op->crew.begin(), s.heist.op->crew.end(), x.id) !=
                               s.heist.op->crew.end();
        if (committed)
            EXPECT_EQ(x.status, SoldierStatus::on_mission(90'720));
        else if (x.id == 2)
            EXPECT_EQ(x.status, SoldierStatus::on_mission(90'100));
        else
            EXPECT_EQ(x.status, SoldierStatus::available());
    }
}

// Covers the forms of the actions that take the call context and the cell: they run the rule on
// the state, show its text, save after a change and answer a refusal as an error.
TEST_F(HighRiskOps, TheActionsAnswerARefusalAndShowItOnce) {
    std::optional<SharedModState> shared = SharedModState::create();
    ModStateCell& cell = shared->cell();
    const CallCtx ctx{context(), now()};
    *cell.borrow() = accepted_ops(0);
    cell.borrow()->heist.jet_accepted = false;
    // The order of the rows matters, because they share one state. The approach bought in the
    // fourth row is what makes the fifth a repeat, and it leaves the 15,000 quoted in the sixth.
    const struct {
        const char* name;
        std::function<Status()> action;
        const char* refusal; // null: success
    } cases[] = {
        {"prep of an op not accepted", [&] { return buy_heist_prep(ctx, cell, HighRiskOp::MilitaryJet, 1); },
         "Meet up with your managers first to green-light this op."},
        {"elite unit without the crew", [&] { return train_elite_unit(ctx, cell, HighRiskOp::Yacht); },
         "Need at least 12 soldiers in your crew to train an Elite Unit (have 0)."},
        {"launch without the preps", [&] { return launch_high_risk_op(ctx, cell, HighRiskOp::Yacht); },
         "Finish the Manager Briefing and all 3 prep steps before launching."},
        {"approach bought", [&] { return stage_approach_vehicle(ctx, cell, 1); }, nullptr},
        {"the same approach again", [&] { return stage_approach_vehicle(ctx, cell, 1); },
         "That approach vehicle is already staged."},
        {"approach short of money", [&] { return stage_approach_vehicle(ctx, cell, 2); },
         "Need $135,000 (Safe $15,000 + wallet $0 = $15,000)."},
    };
    // The actions capture the cell by reference, so this later amount is the one they see. Buying
    // the Speedboat leaves 100,000 - 85,000 = 15,000.
    cell.borrow()->safe = 100'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts and saves add up over the rows, so each row is measured against the counts just
        // before it.
        const usize shown = notifications().size();
        const u64 saves = testing_only::mod_state_saves();
        const Status r = c.action();
        EXPECT_EQ(notifications().size(), shown + 1);
        if (c.refusal) {
            // Stops the test here if the action succeeded, since the next check reads the error.
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error(), Error::refused(c.refusal));
            EXPECT_EQ(notifications().back(), c.refusal);
            EXPECT_EQ(testing_only::mod_state_saves(), saves);
        } else {
            EXPECT_TRUE(r.is_ok());
            EXPECT_EQ(testing_only::mod_state_saves(), saves + 1);
        }
    }
    // A combination that is no prep does nothing, shows nothing and is no refusal.
    const usize shown = notifications().size();
    // Step 1 of the yacht is the approach, which has its own action. Asked for as a prep it
    // answers ok, so a caller can't take ok to mean that something was bought.
    EXPECT_TRUE(buy_heist_prep(ctx, cell, HighRiskOp::Yacht, 1).is_ok());
    EXPECT_EQ(notifications().size(), shown);
}

TEST_F(HighRiskOps, ALaunchedOpIsResolvedByTheTickOnceTheClockPassesItsEnd) {
    // Once with a count of past jobs whose roll wins, once with one whose roll loses.
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        // Gives each round a fresh world, because the texts are compared as a full list and the
        // saves as an exact 2. The framework's own SetUp and TearDown stay paired around these
        // calls, and the shared state of a round is gone before the next TearDown.
        TearDown();
        SetUp();
        std::optional<SharedModState> shared = SharedModState::create();
        ModStateCell& cell = shared->cell();
        {
            // The borrow lives only in this block, so it has ended before the actions work on the
            // cell.
            auto s = cell.borrow();
            *s = accepted_ops(14);
            all_yacht_preps(*s);
            // Undoes the Speedboat set by the helper, so that staging the Sea Heli costs its full
            // 220,000 and not the 135,000 difference.
            s->heist.yacht_approach = yacht_approach::kNone;
        }
        const CallCtx ctx{context(), now()};
        ASSERT_TRUE(stage_approach_vehicle(ctx, cell, 2).is_ok());
        ASSERT_TRUE(launch_high_risk_op(ctx, cell, HighRiskOp::Yacht).is_ok());
        EXPECT_EQ(testing_only::mod_state_saves(), 2u);
        const u32 odds = high_risk_odds(*cell.borrow_shared(), HighRiskOp::Yacht);
        EXPECT_EQ(odds, 22u + 14 + 16 + 20 + 1);
        EXPECT_EQ(notifications(),
                  (std::vector<std::string>{"Yacht Prep 1/3 complete: Sea Heli (+20%) staged.",
                                            "The Yacht Job launched! 12 soldiers committed (73% odds, ~8h 00m). Expect "
                                            "heavy resistance."}));
        // The roll's seed: the jobs done so far, the launch minute and the clock.
        u32 total = 0;
        // Finds the lowest job count whose roll, 0 to 99, gives the wanted result: below the odds
        // of 73 wins, 73 or more loses. The expression has to match the one used when the op is
        // resolved, and the clock must not move before the tick, as now() is part of the seed.
        while ((mix((u64{total} * 0x517CC1B7 ^ 90'000 ^ now()) ^ 0x48524F50) % 100 < odds) != win)
            ++total;
        cell.borrow()->total_ops = total;

        // The tick leaves it until the job clock reaches the end minute.
        auto tick = [&] { ASSERT_FALSE(tick_world(CallCtx{context(), now()}, cell).error.has_value()); };
        // Eight hours are 480 minutes, so the op ends at 90,480. One minute earlier the tick must
        // leave it alone.
        cell.borrow()->game_minutes = 90'479;
        tick();
        EXPECT_TRUE(cell.borrow_shared()->heist.op.has_value());
        // Reaching the end minute is enough; the clock does not have to go beyond it.
        cell.borrow()->game_minutes = 90'480;
        tick();
        // Borrowed only after the last tick, which has to change the same state.
        auto s = cell.borrow_shared();
        EXPECT_FALSE(s->heist.op.has_value());
        EXPECT_EQ(s->total_ops, total + 1);
        // Win or lose, nobody may stay marked as on the job once it is removed. Other statuses are
        // not checked here.
        for (const Soldier& x : s->soldiers)
            EXPECT_FALSE(x.status.is(SoldierStatus::Kind::OnMission));
        const std::string result = notifications().back();
        EXPECT_EQ(s->heist.yacht_owned, win);
        if (win) {
            EXPECT_EQ(s->successful_ops, 1u);
            // The approach stays paid for and the winnings are added: 5,000,000 - 220,000 +
            // 1,250,000 = 6,030,000.
            EXPECT_EQ(s->safe, 5'000'000u - 220'000 + 1'250'000);
            EXPECT_EQ(result.rfind("The Yacht Job SUCCEEDED! OWNED LUXURY YACHT", 0), 0u) << result;
        } else {
            EXPECT_EQ(s->successful_ops, 0u);
            EXPECT_EQ(s->safe, 5'000'000u - 220'000);
            // A failure uses up the bribe but keeps the Elite Unit and the Sea Heli, so of the
            // three steps only the bribe has to be bought again.
            EXPECT_FALSE(s->heist.yacht_bribe);
            EXPECT_TRUE(s->heist.yacht_elite);
            EXPECT_EQ(s->heist.yacht_approach, yacht_approach::kSeaHeli);
            EXPECT_EQ(result.rfind("The Yacht Job FAILED!", 0), 0u) << result;
        }
    }
}

} // namespace
