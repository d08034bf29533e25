// The led job's rules that need no game: the guards' count and rings, the crew's rows
// turned by the boss's heading, the ends of a fight in their precedence, the call-off
// pay, and the heading from one point toward another.
#include <gtest/gtest.h>

#include "vellmark/core/fast_atan2.h"
#include "vellmark/jobs/led_job_rules.h"

namespace {

using namespace ormel;

// The count is half the crew, rounded down, plus 6, or plus 5 at a gang base, and never more than
// 10.
TEST(LedJobRules, GuardCountByCrewAndKind) {
    struct Case {
        u64 crew;
        bool gang_base;
        u32 guards;
    };
    // Worked out: 3 / 2 + 6 = 7 and 9 / 2 + 5 = 9. A crew of 10 would give 11 and is held to 10,
    // and so is a crew of 40 at a gang base, which would give 25.
    const Case cases[] = {{0, false, 6}, {1, false, 6}, {3, false, 7}, {8, false, 10}, {10, false, 10},
                          {1, true, 5},  {2, true, 6},  {9, true, 9},  {10, true, 10}, {40, true, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(led_guard_count(c.crew, c.gang_base), c.guards) << c.crew << " " << c.gang_base;
}

TEST(LedJobRules, GuardsStandOnThreeRingsAroundTheSite) {
    // Six guards: a sixth of a turn apart, at 6, 10 and 14 m in turn; angle 0 is north.
    const PlanePoint site{500, -300};
    // Angles grow from north toward west. Guard 1 at 60 degrees and 10 m stands 8.66 m west and 5
    // m north of the site; guard 3 is back on the 6 m ring, due south.
    const PlanePoint expected[] = {{500, -294}, {491.34f, -295.0f}, {487.88f, -307.0f},
                                   {500, -306}, {508.66f, -305.0f}, {512.12f, -293.0f}};
    for (u32 i = 0; i < 6; ++i) {
        const PlanePoint p = led_guard_place(i, 6, site);
        EXPECT_NEAR(p.x, expected[i].x, 0.05f) << i;
        EXPECT_NEAR(p.y, expected[i].y, 0.05f) << i;
    }
}

TEST(LedJobRules, RowsPairUpBehindTheBossAndTurnWithHim) {
    // Each pair shares a row 2.2 m behind the one before and 2.2 m wider on either side; even
    // indexes stand on the right, odd ones on the left. Index 4 opens the third row: 3 * 2.2 =
    // 6.6.
    const PlanePoint rows[] = {{2.2f, -2.2f}, {-2.2f, -2.2f}, {4.4f, -4.4f}, {-4.4f, -4.4f}, {6.6f, -6.6f}};
    for (u64 j = 0; j < 5; ++j) {
        EXPECT_NEAR(led_row_offset(j).x, rows[j].x, 1e-4f) << j;
        EXPECT_NEAR(led_row_offset(j).y, rows[j].y, 1e-4f) << j;
    }
    // Facing west (heading pi/2): behind him is east, his right is north.
    const PlanePoint boss{100, 200};
    // A quarter turn takes the offset (2.2, -2.2) to (2.2, 2.2), which added to the boss at (100,
    // 200) gives (102.2, 202.2).
    const PlanePoint west = turned_around(boss, rows[0], kPi / 2);
    EXPECT_NEAR(west.x, 102.2f, 0.02f);
    EXPECT_NEAR(west.y, 202.2f, 0.02f);
    const PlanePoint north = turned_around(boss, rows[1], 0);
    EXPECT_NEAR(north.x, 97.8f, 0.01f);
    EXPECT_NEAR(north.y, 197.8f, 0.01f);
    const PlanePoint south = turned_around(boss, rows[0], kPi);
    EXPECT_NEAR(south.x, 97.8f, 0.02f);
    EXPECT_NEAR(south.y, 202.2f, 0.02f);
}

TEST(LedJobRules, EndsInTheirPrecedence) {
    struct Case {
        const char* what;
        // The values are, in order: the fight has started, an enemy is near, the boss is alive,
        // his distance in metres and the milliseconds since the set-up.
        LedFightReading r;
        LedEnd end;
    };
    // The order is win, boss down, boss too far, then the time limits. Distance must exceed 400 m,
    // while 600,000 ms and 240,000 ms count as soon as they are reached. A NaN distance fails
    // every comparison, so it can't end the job as too far.
    const Case cases[] = {
        {"going", {true, true, true, 50, 1000}, LedEnd::Going},
        {"won", {true, false, true, 50, 1000}, LedEnd::Won},
        {"won though the boss is down", {true, false, false, 50, 1000}, LedEnd::Won},
        {"won though the boss is far and late", {true, false, true, 900, 700000}, LedEnd::Won},
        {"not started, no enemy near: not won", {false, false, true, 50, 1000}, LedEnd::Going},
        {"boss down with enemies near", {true, true, false, 50, 1000}, LedEnd::BossDown},
        {"boss down before the fight", {false, true, false, 50, 1000}, LedEnd::BossDown},
        {"boss down beats too far", {true, true, false, 900, 700000}, LedEnd::BossDown},
        {"400 m is still in the fight", {true, true, true, 400, 1000}, LedEnd::Going},
        {"401 m away", {true, true, true, 401, 1000}, LedEnd::BossLeft},
        {"too far beats too long", {true, true, true, 401, 700000}, LedEnd::BossLeft},
        {"too far beats called off", {false, true, true, 401, 300000}, LedEnd::BossLeft},
        {"599,999 ms", {true, true, true, 50, 599999}, LedEnd::Going},
        {"600 s", {true, true, true, 50, 600000}, LedEnd::DraggedOn},
        {"a started fight is never called off", {true, true, true, 50, 300000}, LedEnd::Going},
        {"239,999 ms without a fight", {false, true, true, 50, 239999}, LedEnd::Going},
        {"4 min without a fight", {false, true, true, 50, 240000}, LedEnd::CalledOff},
        {"an unread distance is not far", {true, true, true, __builtin_nanf(""), 1000}, LedEnd::Going},
    };
    for (const Case& c : cases)
        EXPECT_EQ(led_job_end(c.r), c.end) << c.what;
    // Only the three losing ends are asked for a reason; it is worded to follow "failed: " in the
    // boss's message.
    EXPECT_STREQ(led_loss_reason(LedEnd::BossDown), "you went down");
    EXPECT_STREQ(led_loss_reason(LedEnd::BossLeft), "you left the fight");
    EXPECT_STREQ(led_loss_reason(LedEnd::DraggedOn), "the fight dragged on and the cops closed in");
}

TEST(LedJobRules, CallOffPayIsCappedByWhatTheBossHas) {
    // Each crew member gets $400, so three cost $1,200, and the boss never pays more than he
    // holds.
    EXPECT_EQ(led_call_off_pay(3, 50000), 1200u);
    EXPECT_EQ(led_call_off_pay(3, 1200), 1200u);
    EXPECT_EQ(led_call_off_pay(3, 750), 750u);
    EXPECT_EQ(led_call_off_pay(3, 0), 0u);
    // 2^40 has only zeros in its low 32 bits: if the cash were cut to u32 before the comparison,
    // the pay would be 0 instead of 4,000.
    EXPECT_EQ(led_call_off_pay(10, 1ull << 40), 4000u);
}

TEST(LedJobRules, HeadingTowardAPoint) {
    struct Case {
        float to_x, to_y, heading;
    };
    // Heading 0 is north and positive angles turn toward west. Due south is expected as +pi, not
    // -pi. Two equal points have no direction and give 0; in the last case 1e-7 vanishes when
    // added to 10 or 20 as a float, so it ends up there too.
    const Case cases[] = {{0, 5, 0},        {-5, 0, kPi / 2},      {5, 0, -kPi / 2}, {0, -5, kPi},
                          {-3, 3, kPi / 4}, {3, -3, -3 * kPi / 4}, {0, 0, 0},        {1e-7f, -1e-7f, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(fast_atan2(10, 20, 10 + c.to_x, 20 + c.to_y), c.heading, 0.002f) << c.to_x << "," << c.to_y;
    // Everywhere around, the heading points at the target within a few thousandths.
    for (int i = 0; i < 64; ++i) {
        const float a = -kPi + 2 * kPi * static_cast<float>(i) / 64;
        // This puts the target 7 m away on heading a; the sine of a + pi/2 serves as the cosine.
        const float dx = -fast_sin(a) * 7, dy = fast_sin(a + kPi / 2) * 7;
        const float h = fast_atan2(0, 0, dx, dy);
        // Points are compared instead of angles because -pi and +pi are the same direction but far
        // apart as numbers. At 7 m, 0.05 m is about 0.007 radians.
        EXPECT_NEAR(-fast_sin(h) * 7, dx, 0.05f) << i;
        EXPECT_NEAR(fast_sin(h + kPi / 2) * 7, dy, 0.05f) << i;
    }
    // An unreadable coordinate yields heading 0 and not NaN, which would spread into whatever is
    // computed from it.
    EXPECT_EQ(fast_atan2(0, 0, __builtin_nanf(""), 1), 0.0f);
}

} // namespace
