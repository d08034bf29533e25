// The next squad job as the Dispatch page and the phone preview it: its duration, the
// distance bonus, the expected score and its split, at their edges.
#include <gtest/gtest.h>

#include "tests/unit/vellmark/menus/page_text.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/jobs/dispatch_preview.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using St = SoldierStatus;

// A Jewelry Heist planned for two green soldiers (5 in every skill, 15% cuts) to the
// waypoint, the boss at (100, 200), morale 60 (odds +1), Balanced, the broker (100%).
ModState planned_heist(float waypoint_y) {
    ModState s;
    s.dispatch_kind = 1;
    s.dispatch_target = 0;
    s.squad_size = 2;
    s.player_pos = MapPoint{100, 200};
    s.waypoint = MapPoint{100, waypoint_y};
    s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo"), soldier(3, "Dex", St::imprisoned(900))};
    return s;
}

struct Expect {
    u8 chance;
    u32 distance_m;
    u64 minutes;
    u32 bonus_pct;
    u32 value;
    u32 crew;
    u8 paid_pct;
    u32 boss;
};

void expect(const DispatchPreview& p, const Expect& e, const char* what) {
    EXPECT_EQ(p.chance, e.chance) << what;
    EXPECT_EQ(p.distance_m, e.distance_m) << what;
    EXPECT_EQ(p.duration_min, e.minutes) << what;
    EXPECT_EQ(p.distance_bonus_pct, e.bonus_pct) << what;
    EXPECT_EQ(p.value, e.value) << what;
    EXPECT_EQ(p.crew_total, e.crew) << what;
    EXPECT_EQ(p.paid_pct, e.paid_pct) << what;
    EXPECT_EQ(p.boss_part, e.boss) << what;
}

TEST(DispatchPreview, DurationBonusValueAndSplit) {
    struct Case {
        const char* what;
        float waypoint_y;
        void (*change)(ModState&);
        Expect e;
    };
    const Case cases[] = {
        // 31,500 mean loot, +4% for one whole km, +20% for the second member.
        {"1.5 km", 1700, [](ModState&) {}, {41, 1500, 210, 4, 39060, 11718, 30, 27342}},
        {"999 m: no bonus yet", 1199, [](ModState&) {}, {41, 999, 199, 0, 37800, 11340, 30, 26460}},
        {"the bonus stops at 40%", 12545, [](ModState&) {}, {41, 12345, 426, 40, 50400, 15120, 30, 35280}},
        {"nobody Available: no odds, no crew term, no crew pay",
         1700,
         [](ModState& s) {
             s.soldiers[0].status = St::on_mission(50);
             s.soldiers[1].status = St::street_backup();
         },
         {0, 1500, 210, 4, 32760, 0, 0, 32760}},
        {"squad size 0 takes one",
         1700,
         [](ModState& s) { s.squad_size = 0; },
         {17, 1500, 210, 4, 32760, 4914, 15, 27846}},
        {"squad size past 10 takes ten at most, here the two there are",
         1700,
         [](ModState& s) { s.squad_size = 99; },
         {41, 1500, 210, 4, 39060, 11718, 30, 27342}},
        {"never under 10 minutes",
         200,
         [](ModState& s) {
             s.upgrades = {0, 9, 0};
             s.mission_time_pct = 25;
         },
         {41, 0, 10, 0, 37800, 11340, 30, 26460}},
        {"an aircraft halves the trip; the Armory, the fronts and the garage count",
         1700,
         [](ModState& s) {
             s.garage = 0b111111; // four cars, the speedboat and the helicopter
             s.upgrades = {2, 0, 3};
         },
         {51, 1500, 195, 4, 54810, 16442, 30, 38368}},
        {"Yasmani pays 130% for jewelry and is risky",
         1700,
         [](ModState& s) { s.fences[1] = 4; },
         {39, 1500, 210, 4, 50778, 15232, 30, 35546}},
        {"a led plan still previews the odds of a job it does not lead",
         1700,
         [](ModState& s) { s.dispatch_lead = true; },
         {41, 1500, 210, 4, 39060, 11718, 30, 27342}},
    };
    for (const Case& c : cases) {
        ModState s = planned_heist(c.waypoint_y);
        c.change(s);
        const DispatchPreview p = dispatch_preview(s);
        expect(p, c.e, c.what);
        // The duration is the job's own rule, without a manager.
        EXPECT_EQ(p.duration_min, job_duration_min(s, 1, p.distance_m, false)) << c.what;
    }
}

TEST(DispatchPreview, SquadIsTheFirstAvailableInRosterOrder) {
    ModState s = planned_heist(1700);
    s.soldiers.insert(s.soldiers.begin(), soldier(9, "Lou", St::on_mission(40)));
    s.soldiers.push_back(soldier(4, "Ash"));
    const DispatchPreview p = dispatch_preview(s);
    ASSERT_EQ(p.squad.size(), 2u);
    EXPECT_EQ(p.squad[0].id, 1u);
    EXPECT_EQ(p.squad[1].id, 2u);
    EXPECT_EQ(p.available, 3u);
    EXPECT_EQ(job_loot_text(p.kind), "High-value jewelry");
}

TEST(DispatchPreview, UnknownPlanValuesReadAsTheJobsReadThem) {
    ModState s = planned_heist(1700);
    s.dispatch_kind = 7;   // a raid
    s.dispatch_target = 9; // the waypoint
    s.fences[0] = 9;       // prices as the street fence
    const DispatchPreview p = dispatch_preview(s);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.distance_m, 1500u);
    EXPECT_EQ(p.value, 21000u * 124 / 100 * 80 / 100);
}

} // namespace
