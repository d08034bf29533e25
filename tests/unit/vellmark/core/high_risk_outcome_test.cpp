// The high-risk op's odds and its seeded draws, checked against values worked out
// by hand from the splitmix64 finaliser.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "vellmark/core/draws.h"
#include "vellmark/core/high_risk_outcome.h"

namespace ormel {
namespace {

TEST(MoraleRule, ClampsBetweenTheFloorAndOneHundred) {
    // The fund does not add to morale, it lifts the floor from 10 to 45: 50 - 15 = 35 ends at 45,
    // and 30 + 0 does too. The last two rows take the extremes of i64, where 60 plus the largest
    // delta no longer fits, so the sum has to be bounded without overflowing.
    const struct {
        u8 morale;
        i64 delta;
        bool fund;
        u8 expect;
    } cases[] = {
        {50, -15, false, 35},
        {50, -15, true, 45},
        {60, 30, false, 90},
        {95, 12, false, 100},
        {12, -10, false, 10},
        {30, 0, true, 45},
        {200, 0, false, 100},
        {5, 0, false, 10},
        {60, std::numeric_limits<i64>::min(), false, 10},
        {60, std::numeric_limits<i64>::max(), true, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_morale(c.morale, c.delta, c.fund), c.expect)
            << int(c.morale) << " " << c.delta << " fund " << c.fund;
}

TEST(MoraleRule, OddsStepTruncatesTowardZero) {
    // One step is ten points away from 50, with the fraction dropped: 44 gives -6 / 10 = 0 and 9
    // gives -41 / 10 = -4, where rounding down would give -1 and -5. Morale above 100 counts as
    // 100, so 255 gives 5.
    const struct {
        u8 morale;
        i32 step;
    } cases[] = {{55, 0}, {44, 0}, {40, -1}, {9, -4}, {0, -5}, {100, 5}, {255, 5}, {69, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(morale_odds_step(c.morale), c.step) << int(c.morale);
}

TEST(MixDraws, SplitMix64Finaliser) {
    // Shifts, xors and multiplications leave zero as it is, and the finaliser adds no increment
    // beforehand.
    EXPECT_EQ(mix(0), 0u);
    EXPECT_EQ(mix(1), 0x5692161D100B05E5ull);
    EXPECT_EQ(mix(0x48524F50), 0xE694E6197313EF66ull);
}

TEST(HighRiskOdds, Table) {
    HighRiskOddsInput jet_bare{.jet = true, .morale = 10};
    HighRiskOddsInput jet_all{
        .jet = true, .jet_inside = true, .jet_elite = true, .jet_jammer = true, .armory = 3, .intel = 3, .morale = 100};
    // Armory and intel add 2 a level, here 2 + 4 = 6, and morale 44 is too close to 50 to take
    // anything off.
    HighRiskOddsInput jet_mid{.jet = true, .jet_inside = true, .armory = 1, .intel = 2, .morale = 44};
    HighRiskOddsInput yacht_all{
        .yacht_bribe = true, .yacht_elite = true, .yacht_approach = 2, .armory = 3, .intel = 3, .morale = 100};
    HighRiskOddsInput yacht_bare{.morale = 0};
    HighRiskOddsInput yacht_speedboat{.yacht_bribe = true, .yacht_approach = 1, .armory = 1, .morale = 60};
    // Outside values past their ranges count at their limits.
    HighRiskOddsInput yacht_wild{.yacht_approach = 200, .armory = 9, .intel = 9, .morale = 255};
    // The sums start from 15 for the jet and 22 for the yacht. The limits differ as well: the jet
    // stays within 12 to 78, while the yacht is cut at 80 and may fall to 17. In the last row
    // approach 200 counts as 2, armory and intel 9 as 3, and morale 255 as 100.
    const struct {
        HighRiskOddsInput in;
        u32 odds;
    } cases[] = {
        {jet_bare, 12},        // 15 - 4 = 11, raised to 12
        {jet_all, 78},         // 15 + 50 + 5 + 12 = 82, cut to 78
        {jet_mid, 36},         // 15 + 15 + 0 + 6
        {yacht_all, 80},       // 22 + 14 + 16 + 20 + 5 + 12 = 89, cut to 80
        {yacht_bare, 17},      // no floor
        {yacht_speedboat, 49}, // 22 + 14 + 10 + 1 + 2
        {yacht_wild, 22 + 20 + 5 + 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(high_risk_odds(c.in), c.odds);
}

TEST(HighRiskRolls, AgainstWorkedOutSeeds) {
    // Each entry is an id, a CMB and the elite flag. Position 3 has the lowest CMB, 2, and comes
    // first in each expected victim order below.
    const std::vector<CrewPick> crew = {{3, 7, false},  {9, 5, true},  {12, 10, false},
                                        {40, 2, false}, {41, 8, true}, {77, 6, false}};
    const struct {
        bool jet;
        u32 odds;
        u32 total_ops;
        u64 start_min, now_ms;
        u8 armory;
        // A roll below the odds wins: 26 against 61 succeeds, 87 against 45 fails.
        u32 roll;
        bool success;
        // The dead are counted first and the jailed come out of the rest. A lost jet that kills
        // all 6 jails 0, and 5 dead leave room for 1. Rows that differ in armory alone keep roll,
        // jailed and order and change only the dead, as with 2 falling to 0.
        u32 killed, jailed;
        // These are positions in `crew`, not ids, and the whole crew is listed even when nobody
        // falls, as in the first row.
        std::vector<u32> victims;
    } cases[] = {
        {false, 61, 14, 9000, 3600000, 3, 26, true, 0, 0, {3, 0, 5, 1, 2, 4}},
        {true, 45, 200, 1234567, 987654321, 1, 87, false, 6, 0, {3, 0, 4, 1, 5, 2}},
        {false, 80, 0, 0, 0, 0, 58, true, 1, 0, {3, 5, 0, 4, 2, 1}},
        {true, 12, 0xFFFFFFFF, u64{1} << 40, u64{1} << 63, 3, 42, false, 6, 0, {3, 5, 2, 0, 1, 4}},
        {false, 50, 31, 5000, 7979, 0, 94, false, 5, 1, {3, 5, 1, 0, 2, 4}},
        {false, 50, 31, 5000, 1000, 0, 23, true, 2, 1, {3, 5, 0, 2, 4, 1}},
        {false, 50, 31, 5000, 1000, 3, 23, true, 0, 1, {3, 5, 0, 2, 4, 1}},
        {true, 50, 31, 5000, 11967, 0, 98, false, 5, 1, {3, 0, 5, 1, 4, 2}},
        {true, 50, 31, 5000, 3991, 0, 13, true, 3, 2, {3, 0, 5, 2, 4, 1}},
        {true, 50, 31, 5000, 3991, 3, 13, true, 2, 2, {3, 0, 5, 2, 4, 1}},
    };
    for (const auto& c : cases) {
        const u64 seed = high_risk_seed(c.total_ops, c.start_min, c.now_ms);
        const HighRiskRoll r = roll_high_risk(c.jet, c.odds, seed, crew, c.armory);
        EXPECT_EQ(r.roll, c.roll) << seed;
        EXPECT_EQ(r.success, c.success) << seed;
        EXPECT_EQ(r.killed, c.killed) << seed;
        EXPECT_EQ(r.jailed, c.jailed) << seed;
        EXPECT_EQ(r.victims, c.victims) << seed;
    }
}

TEST(HighRiskRolls, CasualtiesStayInTheirRangesAndReachBothEnds) {
    // Twelve is the most that can fall at once, 8 dead and 4 jailed, so the size of the crew cuts
    // none of the ranges below.
    const std::vector<CrewPick> crew(12, CrewPick{1, 5, false});
    const struct {
        bool jet;
        bool win;
        u8 armory;
        // For a win, armory 3 takes one off the upper end and leaves the lower: the yacht goes
        // from 2 to 1, and the jet has 4 at armory 2 but 3 at armory 3. For the jailed just the
        // upper end is checked.
        u32 lo, hi, jail_max;
    } cases[] = {
        {false, true, 3, 0, 1, 1}, {false, true, 0, 0, 2, 1},  {true, true, 3, 1, 3, 2},
        {true, true, 2, 1, 4, 2},  {false, false, 3, 2, 5, 3}, {true, false, 0, 4, 8, 4},
    };
    for (const auto& c : cases) {
        // 99 is above any possible count, so the first roll replaces it.
        u32 seen_lo = 99, seen_hi = 0, seen_jail = 0;
        // The factor spreads the small loop numbers over all 64 bits. It is odd, so the wrapped
        // products stay distinct, and the seeds are the same on each run, which lets the exact
        // ends be checked below.
        for (u64 seed = 0; seed < 3000; ++seed) {
            // Odds 100 always win, odds 0 always lose.
            const HighRiskRoll r = roll_high_risk(c.jet, c.win ? 100 : 0, seed * 0x9E3779B97F4A7C15ull, crew, c.armory);
            ASSERT_EQ(r.success, c.win);
            seen_lo = std::min(seen_lo, r.killed);
            seen_hi = std::max(seen_hi, r.killed);
            seen_jail = std::max(seen_jail, r.jailed);
        }
        EXPECT_EQ(seen_lo, c.lo) << c.jet << c.win << int(c.armory);
        EXPECT_EQ(seen_hi, c.hi) << c.jet << c.win << int(c.armory);
        EXPECT_EQ(seen_jail, c.jail_max) << c.jet << c.win << int(c.armory);
    }
}

TEST(HighRiskRolls, NeverMoreCasualtiesThanCrew) {
    const std::vector<CrewPick> three = {{1, 5, false}, {2, 5, false}, {3, 5, false}};
    for (u64 seed = 0; seed < 500; ++seed) {
        const HighRiskRoll r = roll_high_risk(true, 0, seed, three, 0); // a lost jet kills 4 to 8
        // Even the lowest draw, 4, is more than the crew of three, so all die and nobody is left
        // to jail.
        EXPECT_EQ(r.killed, 3u);
        EXPECT_EQ(r.jailed, 0u);
    }
    // With no crew the roll is still made and can win; there is simply nobody to list.
    const HighRiskRoll empty = roll_high_risk(false, 100, 42, {}, 0);
    EXPECT_TRUE(empty.success);
    EXPECT_EQ(empty.killed + empty.jailed, 0u);
    EXPECT_TRUE(empty.victims.empty());
}

// The draw of member i with id `id`, as the victim key adds it.
u64 draw(u64 seed, u64 i, u32 id) { return mix(seed ^ i ^ (u64{id} << 17)) % 35; }

TEST(HighRiskRolls, EqualKeysKeepCrewOrder) {
    const u64 seed = 0xC0FFEE;
    // Three members whose keys come out equal: the same CMB and the same draw.
    std::vector<CrewPick> crew = {{100, 6, false}};
    // The draw depends on the position as well as the id, so each candidate is tried at
    // crew.size(), the place it would take. About one id in 35 matches the first member's draw,
    // which keeps the search short.
    for (u32 id = 101; crew.size() < 3; ++id)
        if (draw(seed, crew.size(), id) == draw(seed, 0, 100))
            crew.push_back({id, 6, false});
    EXPECT_EQ(roll_high_risk(false, 0, seed, crew, 0).victims, (std::vector<u32>{0, 1, 2}));

    // A stronger first member falls after a weaker one; an elite weighs 14.
    std::vector<CrewPick> ranked = {{100, 10, true}, crew[1], crew[2]};
    // Ids and positions are those of the equal draws above, so strength alone decides: CMB 1 falls
    // first, then 6, then the elite with 10.
    ranked[1].cmb = 1;
    EXPECT_EQ(roll_high_risk(false, 0, seed, ranked, 0).victims, (std::vector<u32>{1, 2, 0}));
}

TEST(HighRiskRolls, BailHalvedWithTheFamilyFund) {
    // The second argument is the fund. The first one raises the full amount from 7500 to 12000,
    // and the fund halves either.
    EXPECT_EQ(high_risk_bail(false, false), 7500u);
    EXPECT_EQ(high_risk_bail(false, true), 3750u);
    EXPECT_EQ(high_risk_bail(true, false), 12000u);
    EXPECT_EQ(high_risk_bail(true, true), 6000u);
}

} // namespace
} // namespace ormel
