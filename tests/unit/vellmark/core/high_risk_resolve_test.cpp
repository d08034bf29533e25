// The mod tick's decision of a high-risk op: what the roll does to the roster,
// counters, money, morale, preps, the Ops Log and the one notice, and the save.
#include <algorithm>
#include <limits>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/host/link.h"
#include "ormel/context.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/high_risk_outcome.h"
#include "vellmark/core/high_risk_resolve.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {
namespace {

// Checks how a due high-risk op is resolved by predicting its roll first and then comparing the
// changed state with that prediction. `launched` builds a state whose op ends at the current
// minute, `time_for` searches for a clock value that gives the wanted outcome, and `roll_of`
// repeats the draw with the same odds, seed and crew. Odds and seed come from the state and the
// time passed in, so a test must set its counters and preps before it asks for a time. The resolve
// then edits that state in place, and the tests read roster, money, texts and store file
// afterwards.
class HighRiskResolve : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host().write_game_file("mods/ormel_vellmark.dll", "MZ");
    }
    // Undoes the set-up in reverse: the linked game image is reset while the host still stands,
    // then the host goes.
    void TearDown() override {
        standin::GameImage::instance().reset();
        HostFixture::TearDown();
    }

    // Twelve committed soldiers (ids 1 to 12) and two who stayed home (ids 50, 51).
    static ModState launched(HighRiskOp op) {
        ModState s;
        s.loaded = true; // as the start leaves it
        // Equal to the op's end minute below, so the op is due on the first call.
        s.game_minutes = 6000;
        s.morale = 70;
        // The id fixes the traits, so an expected value can be worked out from it: id 8 gets
        // combat 9, elite and 3 jobs, id 5 gets combat 6, not elite and 0 jobs.
        for (u32 id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 50u, 51u}) {
            Soldier x;
            x.id = id;
            x.name = "S" + std::to_string(id);
            x.cmb = static_cast<u8>(1 + id % 10);
            x.elite = id % 4 == 0;
            x.jobs = static_cast<u16>(id % 5);
            x.status = id < 50 ? SoldierStatus::on_mission(6000) : SoldierStatus::available();
            s.soldiers.push_back(x);
        }
        // Id 99 was committed and has left the roster since.
        s.heist.op = OpUnderway{{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 99}, 5520, 6000, op};
        return s;
    }

    // The first time at which the op's roll comes out as wanted.
    static u64 time_for(const ModState& s, bool win) {
        const u32 odds = high_risk_odds(s, s.heist.op->op);
        // The search has no upper limit, so the odds must leave room for the wanted outcome: a win
        // needs odds above 0, a loss needs odds below 100.
        for (u64 now = 7'200'000;; now += 1000) {
            const u64 seed = high_risk_seed(s.total_ops, s.heist.op->start_min, now);
            // The draw runs from 0 to 99 and wins when it is below the odds: at odds 45, 44 wins
            // and 45 loses. The constant has to match the one in the real roll; WonAndLostOps
            // confirms this by comparing with roll_of.
            if ((mix(seed ^ 0x48524F50) % 100 < odds) == win)
                return now;
        }
    }

    // Collects the picks in roster order rather than in the op's descending crew list, because the
    // victims come back as positions in this list. Id 99 drops out by itself, having no roster
    // entry. Call this before the resolve, which removes the killed and raises total_ops, a part
    // of the seed.
    static HighRiskRoll roll_of(const ModState& s, u64 now) {
        std::vector<CrewPick> picks;
        for (const Soldier& x : s.soldiers)
            if (x.id < 50)
                picks.push_back({x.id, x.cmb, x.elite});
        const bool jet = s.heist.op->op == HighRiskOp::MilitaryJet;
        return roll_high_risk(jet, high_risk_odds(s, s.heist.op->op),
                              high_risk_seed(s.total_ops, s.heist.op->start_min, now), picks, s.upgrades[0]);
    }

    ModCell context{std::string("ormel-vellmark")};
};

TEST_F(HighRiskResolve, NothingBeforeTheEndMinute) {
    ModState s = launched(HighRiskOp::Yacht);
    // The op ends at minute 6000. The game minute decides whether it is due, not the time handed
    // over with the context.
    s.game_minutes = 5999;
    Notices notices;
    resolve_high_risk_op({context, 9000}, s, notices);
    EXPECT_TRUE(s.heist.op.has_value());
    EXPECT_EQ(s.total_ops, 0u);
    EXPECT_TRUE(notices.empty());
}

TEST_F(HighRiskResolve, WonAndLostOps) {
    // Both ops meet both outcomes, and each op has the fund on in one case and off in the other,
    // so halved bail and the higher morale floor are compared with the plain values.
    const struct {
        HighRiskOp op;
        bool win;
        bool fund;
    } cases[] = {{HighRiskOp::Yacht, true, false},
                 {HighRiskOp::Yacht, false, true},
                 {HighRiskOp::MilitaryJet, true, true},
                 {HighRiskOp::MilitaryJet, false, false}};
    for (const auto& c : cases) {
        const bool jet = c.op == HighRiskOp::MilitaryJet;
        SCOPED_TRACE(std::string(jet ? "jet" : "yacht") + (c.win ? " win" : " loss"));
        ModState s = launched(c.op);
        s.fund_on = c.fund;
        s.total_ops = 40;
        s.safe = 1000;
        s.rep = 300;
        // Preps of both ops are set whichever one runs, so that a loss can be seen to clear its
        // own and leave the other's.
        s.heist.yacht_accepted = s.heist.jet_accepted = true;
        s.heist.yacht_bribe = s.heist.yacht_elite = true;
        s.heist.yacht_approach = 2;
        s.heist.jet_inside = s.heist.jet_elite = s.heist.jet_jammer = true;
        const u64 now = time_for(s, c.win);
        const HighRiskRoll roll = roll_of(s, now);
        // Stops here if the search and the real roll disagree, since the expectations below are
        // chosen by c.win.
        ASSERT_EQ(roll.success, c.win);
        Notices notices;
        // The resolve erases soldiers and raises job counts, so the old values must be copied
        // first.
        ModState before = s;
        // The save counter runs on across cases; without the reset the second case would count 2.
        testing_only::reset_mod_state_saves();
        resolve_high_risk_op({context, now}, s, notices);
        EXPECT_EQ(testing_only::mod_state_saves(), 1u); // through the mod's one save, like every caller

        EXPECT_FALSE(s.heist.op.has_value());
        EXPECT_EQ(s.total_ops, 41u);
        EXPECT_EQ(s.soldiers.size(), 14u - roll.killed);
        // The roster is walked in its own order (ids 1 to 12), so position i is id i + 1.
        for (u32 i = 0; i < roll.killed + roll.jailed; ++i) {
            // Victims are listed with the killed first and the jailed after them.
            const u32 id = roll.victims[i] + 1;
            auto it = std::find_if(s.soldiers.begin(), s.soldiers.end(), [&](const Soldier& x) { return x.id == id; });
            if (i < roll.killed) {
                EXPECT_EQ(it, s.soldiers.end()) << id;
            } else {
                ASSERT_NE(it, s.soldiers.end()) << id;
                // The fund halves bail by a right shift: 12000 becomes 6000 for the jet, 7500
                // becomes 3750 for the yacht.
                EXPECT_EQ(it->status, SoldierStatus::imprisoned((jet ? 12000u : 7500u) >> (c.fund ? 1 : 0)));
                // A jailed soldier gets no job credit, even when the op is won.
                EXPECT_EQ(it->jobs, before.soldiers[id - 1].jobs);
            }
        }
        u32 available = 0;
        for (const Soldier& x : s.soldiers) {
            if (x.id >= 50) {
                EXPECT_EQ(x, before.soldiers[x.id == 50 ? 12 : 13]); // stayed home: untouched
                continue;
            }
            if (x.status.is(SoldierStatus::Kind::Available)) {
                ++available;
                // Those who come back earn one job for a win and none for a loss. Indexing by id -
                // 1 works on the copy, which still holds all twelve.
                EXPECT_EQ(x.jobs, before.soldiers[x.id - 1].jobs + (c.win ? 1 : 0));
            }
        }
        EXPECT_EQ(available, 12 - roll.killed - roll.jailed);

        // Widened to i64 so that the sum can go negative. A lost jet op with 3 killed gives -14 -
        // 6 = -20, which takes morale from 70 to 50.
        const i64 delta = (c.win ? (jet ? 15 : 12) : (jet ? -14 : -10)) - 2 * i64{roll.killed};
        // The fund raises the floor from 10 to 45: a lost yacht op with 8 killed would leave 70 -
        // 26 = 44 and is held at 45.
        EXPECT_EQ(s.morale, std::clamp<i64>(70 + delta, c.fund ? 45 : 10, 100));
        const std::string name = jet ? "Military Jet Heist" : "The Yacht Job";
        ASSERT_EQ(notices.items.size(), 1u);
        // Used by the win texts; the loss texts spell out both counts even when they are 0.
        const std::string losses = roll.killed + roll.jailed ? std::to_string(roll.killed) + " KIA, " +
                                                                   std::to_string(roll.jailed) + " jailed."
                                                             : "Zero losses!";
        if (c.win) {
            const u64 reward = jet ? 2500000 : 1250000;
            const std::string owned = jet ? "OWNED MILITARY JET (P-996 LAZER at Wild Hog Airfield!)"
                                          : "OWNED LUXURY YACHT off Ocean Beach (map blip added!)";
            const std::string money = jet ? "$2,500,000" : "$1,250,000";
            EXPECT_EQ(s.safe, 1000 + reward);
            EXPECT_EQ(s.total_earned, reward);
            EXPECT_EQ(s.rep, 300u + (jet ? 1000 : 500));
            EXPECT_EQ(s.successful_ops, 1u);
            EXPECT_TRUE(jet ? s.heist.jet_owned : s.heist.yacht_owned);
            EXPECT_EQ(s.ops_log.front(), "[HIGH-RISK WIN] " + name + ": +" + money + " Safe, +" +
                                             (jet ? "1000" : "500") + " Rep, " + owned + " (" + losses + ")");
            EXPECT_EQ(notices.items[0].text, name + " SUCCEEDED! " + owned + " + " + money + " to Safe! " + losses);
            // A win keeps the bought preps, unlike a loss.
            EXPECT_TRUE(s.heist.yacht_bribe && s.heist.jet_inside && s.heist.jet_jammer);
        } else {
            EXPECT_EQ(s.safe, 1000u);
            EXPECT_EQ(s.rep, 300u);
            EXPECT_FALSE(s.heist.yacht_owned || s.heist.jet_owned);
            // Only the bought preps go; the accepted op, Elite Units and the approach stay.
            EXPECT_EQ(s.heist.yacht_bribe, jet);
            // The op flag doubles as the expected value: after a lost jet op `jet` is true, so the
            // yacht's bribe stays while the jet's inside help and jammer are gone.
            EXPECT_EQ(s.heist.jet_inside, !jet);
            EXPECT_EQ(s.heist.jet_jammer, !jet);
            EXPECT_TRUE(s.heist.yacht_elite && s.heist.jet_elite && s.heist.yacht_accepted && s.heist.jet_accepted);
            EXPECT_EQ(s.heist.yacht_approach, 2);
            EXPECT_EQ(s.ops_log.front(), "[HIGH-RISK FAIL] " + name + " failed (roll " + std::to_string(roll.roll) +
                                             "/" + std::to_string(roll.odds) + "): " + std::to_string(roll.killed) +
                                             " KIA, " + std::to_string(roll.jailed) + " jailed. Prep reset for retry.");
            EXPECT_EQ(notices.items[0].text, name + " FAILED! Heavy resistance: " + std::to_string(roll.killed) +
                                                 " soldier(s) KIA, " + std::to_string(roll.jailed) +
                                                 " jailed. Rebuild and retry anytime.");
        }
        // Killed veterans (elite or 3 jobs and more) join the fallen list in crew order.
        std::vector<std::string> fallen;
        // Rebuilt from the ids: 3, 4, 8, 9 and 12 are the crew's veterans, judged by their job
        // counts at launch. The order is that of the roster, although the op lists its crew from
        // 12 down.
        for (u32 id = 1; id <= 12; ++id)
            if (std::find(roll.victims.begin(), roll.victims.begin() + roll.killed, id - 1) !=
                    roll.victims.begin() + roll.killed &&
                (id % 4 == 0 || id % 5 >= 3))
                fallen.push_back("S" + std::to_string(id));
        if (fallen.size() > 6)
            fallen.erase(fallen.begin(), fallen.end() - 6);
        EXPECT_EQ(s.fallen, fallen);
        // Saved at once: the store file holds the op's outcome.
        const std::string file = host().read_game_file("mods/ormel-vellmark/store.txt");
        EXPECT_NE(file.find("ostrel.total_ops\t41\n"), std::string::npos);
    }
}

TEST_F(HighRiskResolve, NoCrewLeftStillRollsAndCountersSaturate) {
    // The roster is empty, so crew ids 7 and 8 match nobody and the roll gets no picks. The op
    // must still end, pay out and report.
    ModState s;
    s.game_minutes = 900;
    s.heist.op = OpUnderway{{7, 8}, 100, 900, HighRiskOp::Yacht};
    s.heist.yacht_bribe = s.heist.yacht_elite = true;
    s.heist.yacht_approach = 2;
    s.total_ops = std::numeric_limits<u32>::max();
    s.successful_ops = std::numeric_limits<u32>::max();
    // Safe and Rep each have room for 5 more, while a won yacht op brings $1,250,000 and 500 Rep,
    // so both must stop at their limits.
    s.safe = std::numeric_limits<u64>::max() - 5;
    s.rep = std::numeric_limits<u32>::max() - 5;
    // The win is needed because a loss would touch neither the Safe nor successful_ops.
    const u64 now = time_for(s, true);
    Notices notices;
    resolve_high_risk_op({context, now}, s, notices);
    EXPECT_EQ(s.total_ops, std::numeric_limits<u32>::max());
    EXPECT_EQ(s.successful_ops, std::numeric_limits<u32>::max());
    EXPECT_EQ(s.safe, std::numeric_limits<u64>::max());
    EXPECT_EQ(s.rep, std::numeric_limits<u32>::max());
    EXPECT_TRUE(s.heist.yacht_owned);
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_NE(notices.items[0].text.find("Zero losses!"), std::string::npos);
}

} // namespace
} // namespace ormel
