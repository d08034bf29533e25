// Morale after a job: +2 a win, -3 a loss, -6 per soldier lost within the floor, and a
// soldier of a won job walking off at low morale, half as often with the family fund.
#include <gtest/gtest.h>

#include "vellmark/crew/crew_services.h"
#include "vellmark/requests/morale.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// Soldiers get the ids 10, 11, 12 and so on and the names S0, S1, S2, so id 11 is S1 and id 13 is
// S3 in the tests below.
ModState crew_of(u32 n, u8 morale, bool fund) {
    ModState s;
    s.morale = morale;
    s.fund_on = fund;
    for (u32 i = 0; i < n; ++i) {
        Soldier soldier;
        soldier.id = 10 + i;
        soldier.name = "S" + std::to_string(i);
        s.soldiers.push_back(soldier);
    }
    return s;
}

// A loss with two dead takes 50 to 50 - 3 - 12 = 35. With the fund the same job stops at 45, and
// without it the floor is 10, so 12 - 3 = 9 reads as 10. The top is 100, even for a stored 200,
// and 100,000 dead must end on the floor instead of wrapping around.
TEST(MoraleAfterJob, ChangesWithinTheFloor) {
    const struct {
        u8 morale;
        bool fund;
        bool success;
        u32 lost;
        u8 after;
    } cases[] = {
        {50, false, false, 2, 35}, {50, true, false, 2, 45},   {99, false, true, 0, 100},      {12, false, false, 0, 10},
        {70, false, true, 1, 66},  {200, false, true, 0, 100}, {60, false, false, 100000, 10},
    };
    for (const auto& c : cases) {
        ModState s = crew_of(0, c.morale, c.fund);
        // The empty crew rules out a walk-off, so the morale sum is checked alone whatever the
        // seed.
        EXPECT_EQ(morale_after_job(s, {}, c.success, c.lost, 1), std::nullopt);
        EXPECT_EQ(s.morale, c.after) << int(c.morale) << " " << c.success << " " << c.lost;
    }
}

// The figures fit a quarter of the distance below 60, rounded down, then halved and rounded down
// again with the fund: 10 gives 50 / 4 = 12, and 0 gives 15, or 7 with the fund. From 60 up the
// chance is zero, also for a byte above 100.
TEST(MoraleAfterJob, WalkOffChance) {
    const struct {
        u8 morale;
        bool fund;
        u32 pct;
    } cases[] = {{60, false, 0}, {100, false, 0}, {59, false, 0},  {20, false, 10}, {20, true, 5},
                 {0, false, 15}, {0, true, 7},    {10, false, 12}, {250, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(walk_off_chance_pct(c.morale, c.fund), c.pct) << int(c.morale) << " " << c.fund;
}

// Over many seeds the walk-offs come at the chance, only after wins with a crew, and the
// one who walks is a member of the job's crew.
TEST(MoraleAfterJob, WalkOffs) {
    const u32 crew[] = {11, 13};
    for (bool fund : {false, true}) {
        u32 walked = 0;
        for (u64 seed = 0; seed < 4000; ++seed) {
            ModState s = crew_of(4, 20, fund);
            const std::optional<std::string> text = morale_after_job(s, crew, true, 0, seed);
            if (!text) {
                // A win without a walk-off adds 2 to the 20. With the fund the result is lifted to
                // its floor of 45.
                EXPECT_EQ(s.morale, fund ? 45 : 22);
                EXPECT_EQ(s.soldiers.size(), 4u);
                continue;
            }
            ++walked;
            ASSERT_EQ(s.soldiers.size(), 3u);
            // One soldier fewer and either 11 or 13 missing means that exactly one member of the
            // job's crew left.
            const bool gone11 = std::none_of(s.soldiers.begin(), s.soldiers.end(), [](auto& x) { return x.id == 11; });
            const bool gone13 = std::none_of(s.soldiers.begin(), s.soldiers.end(), [](auto& x) { return x.id == 13; });
            ASSERT_TRUE(gone11 || gone13);
            const char* name = gone11 ? "S1" : "S3";
            // The walk-off costs 5 more, 20 + 2 - 5 = 17, and the texts below quote this final
            // value. With the fund the floor hides the loss.
            EXPECT_EQ(s.morale, fund ? 45 : 17);
            EXPECT_EQ(*text, std::string(name) + " walked off after the job: crew morale is low (" +
                                 std::to_string(s.morale) +
                                 "). Saying yes to your people's requests, a party, funerals and the family fund "
                                 "keep them loyal.");
            EXPECT_EQ(s.ops_log.front(), std::string("[BETRAYAL] ") + name + " walked off after the job (morale " +
                                             std::to_string(s.morale) + ")");
        }
        const double rate = walked / 4000.0;
        // The rates belong to the morale before the job, 20. Taken after the fund had lifted it to
        // 45, the chance would be 1 in 100 and outside the tolerance.
        EXPECT_NEAR(rate, fund ? 0.05 : 0.10, 0.015) << fund;
    }
    for (u64 seed = 0; seed < 2000; ++seed) {
        ModState lost = crew_of(4, 20, false);
        EXPECT_EQ(morale_after_job(lost, crew, false, 0, seed), std::nullopt) << "a lost job keeps its crew";
        ModState led = crew_of(4, 20, false);
        EXPECT_EQ(morale_after_job(led, {}, true, 0, seed), std::nullopt) << "the led job passes no crew";
        ModState high = crew_of(4, 60, false);
        EXPECT_EQ(morale_after_job(high, crew, true, 0, seed), std::nullopt);
    }
}

// At morale 0 the chance is 15 in 100, so many of these seeds draw a walk-off, yet id 99 matches
// nobody and both soldiers stay.
TEST(MoraleAfterJob, ASoldierNoLongerOnTheRosterDoesNotWalk) {
    const u32 crew[] = {99};
    for (u64 seed = 0; seed < 2000; ++seed) {
        ModState s = crew_of(2, 0, false);
        EXPECT_EQ(morale_after_job(s, crew, true, 0, seed), std::nullopt);
        EXPECT_EQ(s.morale, 10);
        EXPECT_EQ(s.soldiers.size(), 2u);
    }
}

// The squad job's win passes its crew and its seed.
TEST(MoraleAfterJob, AWonSquadJob) {
    ResolvedJob job;
    job.op.crew = {12};
    ModState calm = crew_of(3, 60, false);
    EXPECT_EQ(morale_after_won_job(calm, job), std::nullopt);
    EXPECT_EQ(calm.morale, 62);
    u64 seed = 0;
    for (;; ++seed) {
        // Each try needs a fresh state, because the call itself moves morale. The loop ends at the
        // first seed that makes soldier 12 walk.
        ModState probe = crew_of(3, 0, false);
        const u32 crew[] = {12};
        if (morale_after_job(probe, crew, true, 0, seed))
            break;
    }
    // The same seed, crew and morale must repeat the walk-off found above, which shows that both
    // the job's crew and its seed are handed on.
    job.seed = seed;
    ModState low = crew_of(3, 0, false);
    EXPECT_TRUE(morale_after_won_job(low, job).has_value());
    ASSERT_EQ(low.soldiers.size(), 2u);
    EXPECT_EQ(low.soldiers[1].id, 11u) << "S2 of the job walked";
}

} // namespace
} // namespace ormel
