// Squad dispatch: who goes, the target checks by kind with their refusals, the duration
// on the job clock and the texts of a job sent, against a played game world.
#include <gtest/gtest.h>

#include <vector>

#include "vellmark/jobs/dispatch.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// Answers the world questions of a dispatch from plain fields, so a test sets ground, water, boss,
// gang and road before the call. Unset, they mean ground at 4 m, no water, a boss at the map
// origin, nobody from a gang nearby and no road node to find.
class PlayedWorld final : public DispatchWorld {
public:
    float height = 4.0f;
    std::optional<float> water;
    std::optional<Vec3> boss = Vec3{0, 0, 10};
    u32 gang = 0;
    std::optional<Vec3> road;
    std::vector<Vec3> scans; // where gang scans looked

    float ground_height(float, float) override { return height; }
    std::optional<float> water_height(Vec3) override { return water; }
    std::optional<Vec3> boss_position() override { return boss; }
    // Checks the radius itself, so any test that reaches a scan also holds it at 90. Recording the
    // point lets a test prove that no scan was made, as well as where one looked.
    u32 gang_members_near(Vec3 p, float radius) override {
        EXPECT_EQ(radius, 90.0f);
        scans.push_back(p);
        return gang;
    }
    std::optional<Vec3> nearest_road_node(Vec3) override { return road; }
};

// Free for work unless a status is passed. The name follows from the id ("S4" for 4), so texts can
// be checked against ids.
Soldier soldier(u32 id, SoldierStatus status = SoldierStatus::available()) {
    Soldier s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.status = status;
    return s;
}

TEST(SquadDispatch, WhoGoes) {
    std::vector<Soldier> roster;
    for (u32 id = 1; id <= 14; ++id)
        roster.push_back(soldier(id));
    // Index i holds id i + 1, so these three lines take soldiers 2, 3 and 4 out of the pick, each
    // by a different status.
    roster[1].status = SoldierStatus::street_backup();
    roster[2].status = SoldierStatus::on_mission(50);
    roster[3].status = SoldierStatus::imprisoned(900);
    // A size of 0 still sends one soldier. The free ones go in roster order, and a size of 12 is
    // cut to ten: eleven are free, so 14 stays home.
    EXPECT_EQ(pick_squad(roster, 0), (std::vector<u32>{1}));
    EXPECT_EQ(pick_squad(roster, 3), (std::vector<u32>{1, 5, 6}));
    EXPECT_EQ(pick_squad(roster, 12), (std::vector<u32>{1, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // The first six hold only three free soldiers, so asking for five gives a smaller squad and
    // not a failure.
    EXPECT_EQ(pick_squad(std::span(roster).first(6), 5), (std::vector<u32>{1, 5, 6}));
}

// The road takes a minute per 50 m, cut by a quarter with a boat and by half with a helicopter.
// Each intel level takes 10% off the time on site, a managed job takes half as long again (220
// becomes 330), and the time percent applies to the sum.
TEST(SquadDispatch, Durations) {
    const struct {
        u32 distance;
        u32 garage;
        u8 intel;
        u8 kind;
        bool managed;
        u32 pct;
        u64 minutes;
    } cases[] = {
        {5000, 0, 0, 0, false, 100, 220}, // 100 on the road + 120 on site
        {5000, 0, 0, 0, true, 100, 330},        {5000, 0, 0, 0, false, 25, 55},
        {40, 0, 3, 0, false, 25, 21},           // 0 + 84, a quarter
        {40, 0, 9, 0, false, 25, 10},           // 0 + 12, a quarter is 3: at least 10
        {5000, 1u << 4, 0, 3, false, 100, 375}, // a boat: 75 + 300
        {5000, 1u << 5, 1, 2, false, 200, 532}, // a helicopter: (50 + 216) x 2
        {999, 0, 0, 1, false, 0, 10},           // a percent of 0 counts as 1
    };
    for (const auto& c : cases) {
        ModState state;
        state.garage = c.garage;
        // The middle entry is the intel level, the only one of the three this table varies.
        state.upgrades = {0, c.intel, 0};
        state.mission_time_pct = c.pct;
        EXPECT_EQ(job_duration_min(state, c.kind, c.distance, c.managed), c.minutes) << c.distance << " " << c.pct;
    }
    EXPECT_EQ(job_duration_text(220), "3h 40m");
    EXPECT_EQ(job_duration_text(10), "0h 10m");
}

// A state ready to send: four free soldiers with ids 1 to 4 and the player at the map origin.
// Target 0 means the map waypoint, which the caller must set; the other targets used here are
// districts.
ModState planned(u8 kind, u8 target, u64 size = 2) {
    ModState state;
    for (u32 id = 1; id <= 4; ++id)
        state.soldiers.push_back(soldier(id));
    state.dispatch_kind = kind;
    state.dispatch_target = target;
    state.squad_size = size;
    state.player_pos = MapPoint{0, 0};
    return state;
}

// Five are asked for, but only four exist and one is on street backup, so three go. Leaving at
// minute 1000 with 376 minutes to spend, they are due at 1376.
TEST(SquadDispatch, SentToADistrict) {
    ModState state = planned(2, 4, 5);
    state.soldiers[1].status = SoldierStatus::street_backup();
    // One fence per job kind: a convoy, kind 2, reads the third entry. That is why the op carries
    // fence 3 and the subtitle names Tyrone.
    state.fences = {1, 1, 3, 1};
    state.game_minutes = 1000;
    PlayedWorld world;
    const DispatchOutcome out = dispatch_squad_on(state, world);
    ASSERT_TRUE(out.started) << out.notification;
    // 6,843 m from the boss: 136 minutes on the road and 240 on site.
    EXPECT_EQ(out.subtitle, "Ostrel: 3 soldier(s) off to Armored Convoy Hit @ Leonida Keys Highway (6.8 km). Back in "
                            "about 6h 16m game time; loot goes to Tyrone.");
    EXPECT_EQ(state.ops_log.front(), "[DISPATCH] Armored Convoy Hit (3 crew) -> Leonida Keys Highway [6.8 km, 6h 16m]");
    ASSERT_EQ(state.active_ops.size(), 1u);
    const ActiveOp& op = state.active_ops[0];
    EXPECT_EQ(op.crew, (std::vector<u32>{1, 3, 4}));
    EXPECT_EQ(op.start_min, 1000u);
    EXPECT_EQ(op.end_min, 1376u);
    EXPECT_EQ(op.fence, 3);
    EXPECT_FALSE(op.led);
    EXPECT_EQ(op.manager, std::nullopt);
    // A crew member's status holds the same end minute as the op, so the two must be set together.
    EXPECT_EQ(state.soldiers[0].status, SoldierStatus::on_mission(1376));
    EXPECT_EQ(state.soldiers[1].status, SoldierStatus::street_backup());
    EXPECT_TRUE(world.scans.empty());
}

// The notification of a squad sent alone puts the job's name before the reason, and the subtitle
// gives the reason by itself. Leading the job has its own wording and leaves the subtitle empty.
TEST(SquadDispatch, Refusals) {
    const std::string raid_districts = "Port Gellhorn Docks, Little Cuba Warehouse";
    const struct {
        const char* name;
        u8 kind, target;
        std::optional<MapPoint> waypoint;
        bool lead;
        const char* notification;
        const char* subtitle;
    } cases[] = {
        {"a raid on the highway", 0, 4, std::nullopt, false,
         "Gang Base Raid not sent. No gang base raid at Leonida Keys Highway. Districts for that job: Port Gellhorn "
         "Docks, Little Cuba Warehouse.",
         "No gang base raid at Leonida Keys Highway. Districts for that job: Port Gellhorn Docks, Little Cuba "
         "Warehouse."},
        {"no waypoint", 1, 0, std::nullopt, false,
         "Jewelry Heist not sent. Set a map waypoint on the place you want hit, or pick a district.",
         "Set a map waypoint on the place you want hit, or pick a district."},
        {"leading without a waypoint", 1, 0, std::nullopt, true,
         "Set a map waypoint (or pick a district) to lead the job yourself.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModState state = planned(c.kind, c.target);
        state.waypoint = c.waypoint;
        state.dispatch_lead = c.lead;
        PlayedWorld world;
        const DispatchOutcome out = dispatch_squad_on(state, world);
        EXPECT_FALSE(out.started);
        EXPECT_EQ(out.notification, c.notification);
        EXPECT_EQ(out.subtitle, c.subtitle);
        // A refusal must leave the state as it was: no op, no log line and the soldiers still
        // free.
        EXPECT_TRUE(state.active_ops.empty());
        EXPECT_TRUE(state.ops_log.empty());
        EXPECT_EQ(state.soldiers[0].status, SoldierStatus::available());
    }
    ModState state = planned(0, 2);
    // With everybody on a mission the squad would be empty, which is refused with a text of its
    // own.
    for (Soldier& s : state.soldiers)
        s.status = SoldierStatus::on_mission(5);
    PlayedWorld world;
    EXPECT_EQ(dispatch_squad_on(state, world).notification,
              "No Available soldiers! Recruit crew or wait for active ops to return.");
}

TEST(SquadDispatch, WaypointChecks) {
    const MapPoint starfish{772.6f, 511.7f};
    PlayedWorld world;
    // No water is set yet, so distance alone decides here: 250 m from the known store passes and
    // 270 m does not.
    EXPECT_EQ(check_waypoint_target(1, {starfish.x + 250, starfish.y}, {}, world).refusal, "");
    EXPECT_EQ(check_waypoint_target(1, {starfish.x + 270, starfish.y}, {}, world).refusal,
              "No jewelry store there. Your crew knows the jewelry stores at Vice Beach Strip, Starfish Island "
              "Estates: pick one or mark it.");
    // Snapped, but on open water.
    world.water = 9.0f;
    EXPECT_EQ(check_waypoint_target(1, {starfish.x + 250, starfish.y}, {}, world).refusal,
              "Your waypoint is out on the water: there is nothing there for a crew to hit.");
    world.water = 4.9f; // within a metre of the ground: dry land
    EXPECT_EQ(check_waypoint_target(1, {starfish.x + 250, starfish.y}, {}, world).refusal, "");
    world.height = 0.0f; // an unusable height: any water refuses
    EXPECT_FALSE(check_waypoint_target(1, {starfish.x + 250, starfish.y}, {}, world).refusal.empty());
    world.water.reset();

    // A raid: a fresh waypoint 500 m from the boss is refused even with a gang there; at
    // 300 m a live scan with two goes and the waypoint becomes a hangout.
    world.height = 6.0f;
    // The boss stands at height 20 and the ground is at 6, so the height of the recorded scan
    // tells which of them was used.
    world.boss = Vec3{0, 0, 20};
    world.gang = 2;
    const std::string raid_refusal = "Your crew knows no gang hangout there. Get close to a real gang hangout first "
                                     "(your crew remembers it), mark it, then send them, or pick Port Gellhorn Docks, "
                                     "Little Cuba Warehouse.";
    EXPECT_EQ(check_waypoint_target(0, {500, 0}, {}, world).refusal, raid_refusal);
    // At 500 m the refusal comes before any scan, so the two gang members set above are never
    // counted.
    EXPECT_TRUE(world.scans.empty());
    TargetCheck raid = check_waypoint_target(0, {300, 0}, {}, world);
    EXPECT_EQ(raid.refusal, "");
    EXPECT_TRUE(raid.note_hangout);
    ASSERT_EQ(world.scans.size(), 1u);
    // The scan looks at the waypoint on its own ground height, 6, and not at the boss's 20.
    EXPECT_EQ(world.scans[0].z, 6.0f);
    // One gang member is too few to make a hangout; the same waypoint passed with two.
    world.gang = 1;
    EXPECT_EQ(check_waypoint_target(0, {300, 0}, {}, world).refusal, raid_refusal);
    // The boss is 500 m away and the gang still counts one, so only the remembered hangout at 620,
    // 120 m from the waypoint, lets this pass. It is already known, so there is nothing to note.
    const std::vector<MapPoint> hangouts = {{3000, 3000}, {620, 0}};
    raid = check_waypoint_target(0, {500, 0}, hangouts, world);
    EXPECT_EQ(raid.refusal, "");
    EXPECT_FALSE(raid.note_hangout);

    // Roads: 45 m for a convoy, 120 m for a ransom.
    const struct {
        u8 kind;
        std::optional<Vec3> node;
        const char* refusal;
    } roads[] = {
        {2, Vec3{2045, 2000, 0}, ""},
        {2, Vec3{2046, 2000, 0}, "Armored convoys stay on the roads: mark a spot on a road."},
        {2, std::nullopt,
         "Your crew can't scout that road from here. Pick Port Gellhorn Docks, Leonida Keys Highway, Little Cuba "
         "Warehouse."},
        {3, Vec3{2000, 2120, 0}, ""},
        {3, Vec3{2000, 2121, 0}, "Nobody worth a ransom lives out there: mark a street or a house."},
        {3, std::nullopt, "Your crew can't find a mark there. Pick Vice Beach Strip, Starfish Island Estates."},
    };
    // The nodes lie off the waypoint (2000, 2000) along one axis, exactly at the limit or one
    // metre past it, so both limits are inclusive. With no node found, the refusal names districts
    // to pick instead.
    for (const auto& r : roads) {
        world.road = r.node;
        EXPECT_EQ(check_waypoint_target(r.kind, {2000, 2000}, {}, world).refusal, r.refusal) << int(r.kind);
    }
}

// Fourteen soldiers are free and twelve are asked for, so the cap of ten decides. The road takes
// 12 minutes for 600 m and the ransom 300 on site, which gives the 5h 12m in the subtitle.
TEST(SquadDispatch, LedToAWaypoint) {
    ModState state = planned(3, 0, 12);
    for (u32 id = 5; id <= 14; ++id)
        state.soldiers.push_back(soldier(id));
    state.waypoint = MapPoint{1000, 600};
    // The distance runs from this point. From the world's boss at the origin it would be about
    // 1,166 m and not 600.
    state.player_pos = MapPoint{1000, 0};
    state.dispatch_lead = true;
    PlayedWorld world;
    // The node is 50 m from the waypoint, inside the 120 m a ransom allows; without a node the job
    // would be refused.
    world.road = Vec3{1000, 650, 0};
    const DispatchOutcome out = dispatch_squad_on(state, world);
    ASSERT_TRUE(out.started) << out.notification;
    EXPECT_EQ(out.subtitle, "Ostrel: 10 soldier(s) ride with you to Waypoint (1000, 600) (0.6 km, red blip). Get there "
                            "and lead the VIP Ransom Op; if you don't show within 5h 12m game time, they go in without "
                            "you.");
    EXPECT_EQ(out.led_target, (MapPoint{1000, 600}));
    EXPECT_EQ(out.led_squad.size(), 10u);
    ASSERT_EQ(state.active_ops.size(), 1u);
    // A led job goes on the active list too, marked as led and with its exact target.
    EXPECT_TRUE(state.active_ops[0].led);
    EXPECT_EQ(state.active_ops[0].target_pos, (MapPoint{1000, 600}));
    EXPECT_EQ(state.active_ops[0].distance_m, 600u);
}

} // namespace
} // namespace ormel
