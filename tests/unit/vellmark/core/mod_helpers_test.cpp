// The Ops Log, target distances, the fallen list and soldier copies.
#include <gtest/gtest.h>

#include <limits>

#include "vellmark/core/mod_helpers.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// Covers small state helpers: a log and a fallen list with fixed lengths, the distance to a job's
// target, and the copying of a soldier. The two lists grow from opposite ends. The log puts the
// newest line first, so after 31 pushes "1" has dropped off the back; the fallen list appends, so
// its oldest name leaves from the front.
TEST(ModHelpers, OpsLogKeepsTheNewestThirtyFirst) {
    ModState state;
    for (int i = 1; i <= 31; ++i)
        ops_log_push(state, std::to_string(i));
    ASSERT_EQ(state.ops_log.size(), 30u);
    EXPECT_EQ(state.ops_log.front(), "31");
    EXPECT_EQ(state.ops_log.back(), "2");
}

TEST(ModHelpers, TargetDistances) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2000 m is the answer when no distance can be worked out: no player position, no waypoint or
    // a coordinate that is not finite. Results are cut to whole metres, so 100.9 gives 100.
    // Targets 0 and 9 use the waypoint, 1 and 4 a district centre. The far row is 2e18 m, whose
    // square still fits a float, so it stops at the u32 limit instead of falling back.
    const struct {
        const char* name;
        std::optional<MapPoint> player;
        std::optional<MapPoint> waypoint;
        u8 target;
        u32 metres;
    } cases[] = {
        {"no player position", std::nullopt, MapPoint{0, 0}, 1, 2000},
        {"district centre", MapPoint{1353.6f, 888.8f}, std::nullopt, 1, 0},
        {"waypoint", MapPoint{10, 10}, MapPoint{13, 14}, 0, 5},
        {"other number takes the waypoint", MapPoint{10, 10}, MapPoint{10, 110.9f}, 9, 100},
        {"no waypoint", MapPoint{10, 10}, std::nullopt, 0, 2000},
        {"under a metre", MapPoint{0, 0}, MapPoint{0.5f, 0.5f}, 0, 0},
        {"Leonida Keys from Little Cuba", MapPoint{-1197.4f, 93.7f}, std::nullopt, 4, 6573},
        {"far but finite", MapPoint{-1.0e18f, 0}, MapPoint{1.0e18f, 0}, 0, 4294967295u},
        {"not a number", MapPoint{nan, 0}, MapPoint{1, 1}, 0, 2000},
        {"infinite", MapPoint{inf, 0}, MapPoint{1, 1}, 0, 2000},
    };
    for (const auto& c : cases) {
        ModState state;
        state.player_pos = c.player;
        state.waypoint = c.waypoint;
        EXPECT_EQ(target_distance_m(state, c.target), c.metres) << c.name;
    }
}

TEST(ModHelpers, FallenListTakesVeteransAndKeepsSix) {
    ModState state;
    // Two jobs are not enough for the list; three are, and an elite needs none.
    add_fallen_veteran(state, "Rookie", false, 2);
    EXPECT_TRUE(state.fallen.empty());
    add_fallen_veteran(state, "Vet", false, 3);
    add_fallen_veteran(state, "Elite", true, 0);
    // Vet, Elite and these five make seven names, so Vet, the oldest, is pushed out.
    for (int i = 0; i < 5; ++i)
        add_fallen_veteran(state, "N" + std::to_string(i), true, 0);
    ASSERT_EQ(state.fallen.size(), 6u);
    EXPECT_EQ(state.fallen.front(), "Elite");
    EXPECT_EQ(state.fallen.back(), "N4");
}

TEST(ModHelpers, CloneCopiesEveryField) {
    // Every field away from its default, each checked by itself: a copy that drops one
    // (or a comparison that skips one) fails.
    Soldier s;
    s.name = "Dre";
    s.look = {{3, 7}, {5, 1}};
    s.status = SoldierStatus::imprisoned(900);
    s.model = 0xABCDEF;
    s.id = 41;
    s.jobs = 12;
    s.elite = true;
    s.cmb = 9;
    s.stl = 4;
    s.drv = 6;
    s.cut = 17;
    const std::optional<Soldier> c = clone_soldier(&s);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->name, "Dre");
    EXPECT_EQ(c->look, (std::vector<LookPair>{{3, 7}, {5, 1}}));
    EXPECT_TRUE(c->status.is(SoldierStatus::Kind::Imprisoned));
    EXPECT_EQ(c->status.bail_cost, 900u);
    EXPECT_EQ(c->model, 0xABCDEFu);
    EXPECT_EQ(c->id, 41u);
    EXPECT_EQ(c->jobs, 12u);
    EXPECT_TRUE(c->elite);
    EXPECT_EQ(c->cmb, 9);
    EXPECT_EQ(c->stl, 4);
    EXPECT_EQ(c->drv, 6);
    EXPECT_EQ(c->cut, 17);
    // A mission's return minute too.
    s.status = SoldierStatus::on_mission(777);
    // A status holds bail or a return minute according to its kind, so one clone could not show
    // both.
    EXPECT_EQ(clone_soldier(&s)->status.return_at_min, 777u);
    // No soldier in, no soldier out: null is a valid argument.
    EXPECT_EQ(clone_soldier(nullptr), std::nullopt);
}

} // namespace
} // namespace ormel
