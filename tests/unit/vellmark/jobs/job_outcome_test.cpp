// A squad job's score, odds, roll, loot and split, against values worked out apart from
// the code (a separate model of the splitmix64 draws).
#include <gtest/gtest.h>

#include <vector>

#include "vellmark/jobs/job_outcome.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

Soldier soldier(u32 id, u8 cmb, u8 stl, u8 drv, u8 cut, bool elite = false) {
    Soldier s;
    s.id = id;
    s.cmb = cmb;
    s.stl = stl;
    s.drv = drv;
    s.cut = cut;
    s.elite = elite;
    return s;
}

TEST(JobScore, FromInvestmentsMoraleAndGarage) {
    const struct {
        u8 armory, front, morale;
        u32 garage;
        bool led;
        i32 odds;
        u32 score;
    } cases[] = {
        {0, 0, 55, 0, false, 0, 0}, // 5 / 10 truncates to 0
        {0, 0, 100, 0, false, 5, 0},
        {0, 0, 0, 0, false, -5, 0},
        {0, 0, 44, 0, false, 0, 0}, // -6 / 10 truncates toward zero
        {3, 3, 60, 0, false, 16, 35},
        {9, 9, 255, 0, false, 20, 35},  // outside levels count as 3, morale as 100
        {1, 1, 50, 0b11, false, 5, 16}, // two kinds: +6
        {2, 2, 50, 0x7FF, true, 10, 20 + 15 + 50},
        {0, 0, 50, 0xFFFFF800u, false, 0, 0}, // no kind past the catalog counts
    };
    for (const auto& c : cases) {
        ModState state;
        state.upgrades = {c.armory, 0, c.front};
        state.morale = c.morale;
        state.garage = c.garage;
        EXPECT_EQ(job_score(state, c.led), (JobScore{c.odds, c.score, c.led}))
            << int(c.armory) << " " << int(c.front) << " " << int(c.morale) << " " << c.garage;
    }
}

TEST(JobOdds, KindsTermsAndClamps) {
    const std::vector<Soldier> weak = {soldier(1, 1, 1, 1, 0)};
    const std::vector<Soldier> strong = {soldier(1, 10, 10, 10, 0), soldier(2, 10, 10, 10, 0)};
    const std::vector<Soldier> pair = {soldier(1, 6, 7, 8, 0), soldier(2, 3, 9, 2, 0)};
    const std::vector<Soldier> three = {soldier(4, 7, 5, 6, 15), soldier(9, 9, 8, 8, 22, true),
                                        soldier(12, 3, 4, 2, 10)};
    const struct {
        u8 kind;
        const std::vector<Soldier>* members;
        u8 lethality, fence;
        i32 odds;
        u8 chance;
    } cases[] = {
        {0, &weak, 1, 1, 6, 15},    // 10, raised to 15
        {0, &strong, 1, 1, 20, 95}, // 120, cut to 95
        {1, &pair, 2, 2, -3, 45},   // Jewelry: CMB / 2 + STL + DRV; High +6, collector -10
        {3, &pair, 0, 0, 4, 56},    // Ransom: DRV halved; Low -4, street fence +8
        {2, &three, 1, 3, 10, 74},  // Convoy: STL halved; Tyrone -2
        {2, &three, 1, 9, 10, 84},  // a fence past 4 counts as the street fence
        {2, &three, 7, 3, 10, 74},  // an unknown lethality counts as Balanced
    };
    for (const auto& c : cases)
        EXPECT_EQ(op_success_chance(c.kind, *c.members, c.lethality, c.fence, c.odds), c.chance) << int(c.kind);
    EXPECT_EQ(op_success_chance(0, {}, 1, 1, 20), 0); // no crew: no chance, not 15
}

TEST(JobSplit, ShareInProportionCappedAtEighty) {
    const std::vector<Soldier> greedy = {soldier(1, 5, 5, 5, 40), soldier(2, 5, 5, 5, 40), soldier(3, 5, 5, 5, 40)};
    PayoutSplit s = split_job_payout(30000, greedy, 0);
    EXPECT_EQ(s.paid_pct, 80);
    // Each gets two thirds of a nominal 40%.
    EXPECT_EQ(s.shares, (std::vector<PayoutShare>{{1, 8000}, {2, 8000}, {3, 8000}}));

    const std::vector<Soldier> modest = {soldier(5, 5, 5, 5, 15), soldier(6, 5, 5, 5, 25)};
    s = split_job_payout(10000, modest, 0);
    EXPECT_EQ(s, (PayoutSplit{{{5, 1500}, {6, 2500}}, 0, 40}));
    s = split_job_payout(10000, modest, 60); // 100 asked: 80 paid, manager 48
    EXPECT_EQ(s, (PayoutSplit{{{5, 1200}, {6, 2000}}, 4800, 80}));

    EXPECT_EQ(split_job_payout(1000, {}, 90), (PayoutSplit{{}, 800, 80}));
    EXPECT_EQ(split_job_payout(1000, {}, 30), (PayoutSplit{{}, 300, 30}));
    EXPECT_EQ(split_job_payout(1000, {}, 0), PayoutSplit{});
    const std::vector<Soldier> free = {soldier(7, 5, 5, 5, 0)};
    EXPECT_EQ(split_job_payout(1000, free, 0), (PayoutSplit{{{7, 0}}, 0, 0}));
    // The largest value and cuts stay in 64 bits.
    const std::vector<Soldier> top = {soldier(8, 5, 5, 5, 255)};
    s = split_job_payout(0xFFFFFFFFu, top, 255);
    EXPECT_EQ(s.shares[0].amount, 1717986918u);
    EXPECT_EQ(s.manager_share, 1717986918u);
}

TEST(JobRoll, GoldenSeeds) {
    const std::vector<Soldier> crew = {soldier(4, 7, 5, 6, 15), soldier(9, 9, 8, 8, 22, true), soldier(12, 3, 4, 2, 10)};
    const JobScore score{10, 25, false};
    // Convoy, Balanced, Tyrone, manager cut 12, 7.4 km.
    auto roll = [&](u64 seed, u8 lethality = 1) {
        return roll_op_outcome(2, crew, lethality, 3, 12, 7400, seed, score);
    };

    OpOutcome won = roll(1);
    EXPECT_TRUE(won.success);
    EXPECT_EQ(won.chance, 74);
    // Base 32,311 x (100 + 40 crew + 28 distance + 25 score) %, fenced at 105%.
    EXPECT_EQ(won.loot, 62360u);
    EXPECT_EQ(won.fenced, 65478u);
    EXPECT_EQ(won.shares, (std::vector<PayoutShare>{{4, 9821}, {9, 14405}, {12, 6547}}));
    EXPECT_EQ(won.manager_share, 7857u);
    EXPECT_EQ(won.crew_paid, 38630u);
    EXPECT_EQ(won.boss_share, 26848u);
    EXPECT_EQ(won.rep, 55u);
    EXPECT_EQ(won.paid_pct, 59);
    EXPECT_EQ(won.alignment_delta, 0);
    EXPECT_TRUE(won.casualties.empty());

    OpOutcome lost = roll(2);
    EXPECT_FALSE(lost.success);
    EXPECT_EQ(lost.casualties, (std::vector<Casualty>{{4, 0, 3960}, {9, 0, 6500}}));
    EXPECT_EQ(lost.loot + lost.fenced + lost.crew_paid + lost.boss_share + lost.rep + lost.paid_pct, 0u);
    EXPECT_TRUE(lost.shares.empty());

    // Seeds 0 and 4 would spare the first member; it is hit anyway (killed at 6 < 28,
    // jailed at 61).
    EXPECT_EQ(roll(0).casualties, (std::vector<Casualty>{{4, 1, 0}}));
    EXPECT_EQ(roll(4).casualties, (std::vector<Casualty>{{4, 0, 3960}}));

    // Killed below the lethality's share: seed 21 draws 90, 14, 81; seed 36 draws 85, 58, 34.
    EXPECT_EQ(roll(21, 0).casualties, (std::vector<Casualty>{{4, 0, 3960}, {9, 0, 6500}, {12, 0, 2880}}));
    EXPECT_EQ(roll(21, 1).casualties, (std::vector<Casualty>{{4, 0, 3960}, {9, 1, 0}, {12, 0, 2880}}));
    EXPECT_EQ(roll(36, 1).casualties, (std::vector<Casualty>{{4, 0, 3960}, {9, 0, 6500}, {12, 0, 2880}}));
    EXPECT_EQ(roll(36, 2).casualties, (std::vector<Casualty>{{4, 0, 3960}, {9, 0, 6500}, {12, 1, 0}}));
    // On the line of being caught (a draw below 35): seed 149 draws 34 for the second
    // member and seed 877 for the third, both hit; seeds 127 and 116 draw 35, spared.
    EXPECT_EQ(roll(149).casualties, (std::vector<Casualty>{{4, 1, 0}, {9, 1, 0}}));
    EXPECT_EQ(roll(877).casualties, (std::vector<Casualty>{{4, 0, 3960}, {12, 0, 2880}}));
    EXPECT_EQ(roll(127).casualties, (std::vector<Casualty>{{4, 0, 3960}}));
    EXPECT_EQ(roll(116).casualties, (std::vector<Casualty>{{4, 1, 0}}));
    // And on the line of being killed (Balanced, below 28): seed 139 draws 27, seed 5 draws 28.
    EXPECT_EQ(roll(139).casualties, (std::vector<Casualty>{{4, 1, 0}}));
    EXPECT_EQ(roll(5).casualties, (std::vector<Casualty>{{4, 0, 3960}}));
    EXPECT_EQ(roll(21, 2).alignment_delta, 10);
    EXPECT_EQ(roll(21, 0).alignment_delta, -8);
}

TEST(JobRoll, LootTermsOnALedJob) {
    // A led job always wins; seed 0 gives the base loot of each kind with one member,
    // no distance and no score.
    const std::vector<Soldier> one = {soldier(1, 5, 5, 5, 15)};
    const u32 base[4] = {20514, 21533, 27828, 22537};
    const u32 rep[4] = {35, 45, 55, 50};
    for (u8 kind = 0; kind < 4; ++kind) {
        const OpOutcome o = roll_op_outcome(kind, one, 1, 1, 0, 0, 0, JobScore{0, 0, true});
        EXPECT_TRUE(o.success);
        EXPECT_EQ(o.chance, 100);
        EXPECT_EQ(o.loot, base[kind]) << int(kind);
        EXPECT_EQ(o.rep, rep[kind]);
    }
    std::vector<Soldier> twelve;
    for (u32 i = 0; i < 12; ++i)
        twelve.push_back(soldier(i + 1, 5, 5, 5, 0));
    const struct {
        usize members;
        u32 distance;
        u32 score_pct;
        u32 pct;
    } cases[] = {
        {12, 0, 0, 280},                       // twelve count as ten: +180
        {2, 0, 0, 120},    {1, 25000, 0, 140}, // distance at most +40
        {1, 9900, 0, 136},                     // whole kilometres
        {1, 999, 0, 100},  {1, 0, 50, 150},
    };
    for (const auto& c : cases) {
        const std::span<const Soldier> members(twelve.data(), c.members);
        const OpOutcome o = roll_op_outcome(0, members, 1, 1, 0, c.distance, 0, JobScore{0, c.score_pct, true});
        EXPECT_EQ(o.loot, u64{20514} * c.pct / 100) << c.members << " " << c.distance;
    }
    // A VIP Ransom Op under Balanced moves alignment +8, won or lost.
    EXPECT_EQ(roll_op_outcome(3, one, 1, 1, 0, 0, 0, JobScore{0, 0, true}).alignment_delta, 8);
    EXPECT_EQ(roll_op_outcome(3, {}, 1, 1, 0, 0, 0, JobScore{}).alignment_delta, 8);
    EXPECT_FALSE(roll_op_outcome(3, {}, 1, 1, 0, 0, 0, JobScore{}).success); // no crew, chance 0
}

TEST(JobRoll, TheTicksSeed) {
    EXPECT_EQ(finished_job_seed(0, 0, 0), 0u);
    EXPECT_EQ(finished_job_seed(3, 1, 5), (3ull * 0x9E3779B9ull) ^ (1ull << 13) ^ 5);
    EXPECT_EQ(finished_job_seed(0xFFFFFFFFu, 0, 0), 0xFFFFFFFFull * 0x9E3779B9ull);
}

} // namespace
} // namespace ormel
