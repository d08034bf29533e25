// Game events from two samples of the player: the order of the changes, what
// unreadable values do, the waypoint distances and the zone borders.
#include <gtest/gtest.h>

#include "ormel/events/player_watch.h"

namespace {

using namespace ormel;
using K = GameEventKind;

const Entity kPlayer{0x7000100, 0x20001, EntityKind::Ped};
const Entity kCar{0x7100200, 0x40002, EntityKind::Vehicle};
const Entity kVan{0x7100400, 0x40004, EntityKind::Vehicle};

PlayerSample standing(Vec3 at = {100, 200, 10}) {
    PlayerSample s;
    s.ped = kPlayer;
    s.model = 0x1234;
    s.position = at;
    s.weapon = {true, 0xA2719263};
    s.wanted = 0;
    return s;
}

PlayerSample in(const Entity& vehicle, Seat seat, bool live = true) {
    PlayerSample s = standing();
    s.vehicle = PlayerVehicle{vehicle, seat, live};
    return s;
}

std::vector<K> kinds(const std::vector<GameEvent>& events) {
    std::vector<K> out;
    for (const GameEvent& e : events)
        out.push_back(e.kind);
    return out;
}

// The events of each sample after the first, in order.
std::vector<std::vector<GameEvent>> run(std::vector<PlayerSample> samples, std::vector<EventZone> zones = {},
                                        PlayerWatch* keep = nullptr) {
    PlayerWatch local;
    PlayerWatch& w = keep ? *keep : local;
    std::vector<std::vector<GameEvent>> out;
    for (usize i = 0; i < samples.size(); ++i) {
        std::vector<GameEvent> e = compare_player_samples(w, samples[i], zones);
        if (i == 0)
            EXPECT_TRUE(e.empty()) << "the first sample only records";
        else
            out.push_back(std::move(e));
    }
    return out;
}

TEST(PlayerWatch, VehicleChangesInOrder) {
    auto r = run({standing(), in(kCar, Seat::driver()), in(kCar, Seat::passenger(0)), in(kVan, Seat::passenger(1)),
                  standing(), in(kCar, Seat::driver(), false), in(kCar, Seat::passenger(2), false)});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(kinds(r[0]), std::vector<K>{K::EnteredVehicle});
    EXPECT_EQ(r[0][0].entity, kCar);
    EXPECT_EQ(r[0][0].new_seat, Seat::driver());
    EXPECT_EQ(kinds(r[1]), std::vector<K>{K::SwitchedSeat});
    EXPECT_EQ(r[1][0].old_seat, Seat::driver());
    EXPECT_EQ(r[1][0].new_seat, Seat::passenger(0));
    EXPECT_EQ(kinds(r[2]), (std::vector<K>{K::LeftVehicle, K::EnteredVehicle}));
    EXPECT_EQ(r[2][0].old_seat, Seat::passenger(0));
    EXPECT_EQ(r[2][1].entity, kVan);
    EXPECT_EQ(kinds(r[3]), std::vector<K>{K::LeftVehicle});
    EXPECT_EQ(r[3][0].old_seat, Seat::passenger(1));
    // A vehicle that no longer checks is never entered nor switched in.
    EXPECT_TRUE(r[4].empty());
    EXPECT_TRUE(r[5].empty());
}

TEST(PlayerWatch, LifeModelAndTheReadableValues) {
    PlayerSample dead = standing();
    dead.dead = true;
    PlayerSample reborn = standing();
    reborn.ped->handle = 0x60001; // the game reused the slot
    PlayerSample changed = reborn;
    changed.model = 0x9999;
    changed.wanted = 3;
    changed.interior = {true, 77};
    changed.weapon = {false, 0};
    PlayerSample unreadable = changed;
    unreadable.wanted.reset();
    unreadable.model.reset();
    PlayerSample still_unreadable = unreadable;
    PlayerSample gone = unreadable;
    gone.ped.reset();
    gone.position.reset();
    auto r = run({standing(), dead, standing(), reborn, changed, unreadable, still_unreadable, gone, changed});
    EXPECT_EQ(kinds(r[0]), std::vector<K>{K::PlayerDied});
    EXPECT_EQ(kinds(r[1]), std::vector<K>{K::PlayerSpawned});
    EXPECT_EQ(kinds(r[2]), std::vector<K>{K::PlayerSpawned});
    EXPECT_EQ(r[2][0].entity.handle, 0x60001u);
    EXPECT_EQ(kinds(r[3]),
              (std::vector<K>{K::PlayerModelChanged, K::WeaponChanged, K::WantedLevelChanged, K::InteriorChanged}));
    EXPECT_EQ(r[3][0].old_model, 0x1234u);
    EXPECT_EQ(r[3][0].new_model, 0x9999u);
    EXPECT_EQ(r[3][1].old_weapon, (WeaponValue{true, 0xA2719263}));
    EXPECT_EQ(r[3][1].new_weapon, (WeaponValue{false, 0}));
    EXPECT_EQ(r[3][2].new_level, 3u);
    EXPECT_EQ(r[3][3].new_interior, (Interior{true, 77}));
    EXPECT_EQ(kinds(r[4]), (std::vector<K>{K::PlayerModelChanged, K::WantedLevelChanged}));
    // Unreadable in both samples: nothing.
    EXPECT_TRUE(r[5].empty());
    // Without a player ped nothing about the player is raised...
    EXPECT_TRUE(r[6].empty());
    // ...and the ped that comes back counts as spawned; the model needs a ped in both samples.
    EXPECT_EQ(kinds(r[7]), (std::vector<K>{K::PlayerSpawned, K::WantedLevelChanged}));
}

TEST(PlayerWatch, WaypointSetReachedAndCleared) {
    auto with_waypoint = [](Vec3 at, std::optional<MapPoint> w) {
        PlayerSample s = standing(at);
        s.waypoint = w;
        return s;
    };
    const MapPoint w{500, 200};
    // Cleared while the player stands 40 m from it, then one cleared from 100 m.
    auto r = run({standing(), with_waypoint({100, 200, 10}, w), with_waypoint({460, 200, 90}, w),
                  with_waypoint({460, 200, 90}, std::nullopt), with_waypoint({400, 200, 0}, MapPoint{600, 200}),
                  with_waypoint({500, 200, 0}, std::nullopt)});
    EXPECT_EQ(kinds(r[0]), std::vector<K>{K::WaypointSet});
    EXPECT_EQ(r[0][0].x, 500);
    EXPECT_TRUE(r[1].empty()); // 40 m away: not yet
    EXPECT_EQ(kinds(r[2]), (std::vector<K>{K::WaypointReached, K::WaypointCleared}));
    EXPECT_EQ(r[2][0].x, 500);
    EXPECT_EQ(kinds(r[3]), std::vector<K>{K::WaypointSet});
    EXPECT_EQ(kinds(r[4]), std::vector<K>{K::WaypointCleared});

    // Within 25 m on the map (height does not count): reached once, and once only.
    PlayerWatch watch;
    auto near = run({with_waypoint({0, 0, 0}, w), with_waypoint({515, 220, 300}, w), with_waypoint({510, 200, 0}, w),
                     with_waypoint({510, 200, 0}, std::nullopt)},
                    {}, &watch);
    EXPECT_EQ(kinds(near[0]), std::vector<K>{K::WaypointReached});
    EXPECT_TRUE(near[1].empty());
    EXPECT_EQ(kinds(near[2]), std::vector<K>{K::WaypointCleared}); // already reported
}

TEST(PlayerWatch, ZonesWithTheirBordersInside) {
    std::vector<EventZone> zones = {
        {"yard", EventZone::Shape::Box, {0, 0, 0, 10, 10, 5}},
        {"tower", EventZone::Shape::Sphere, {100, 0, 50, 10}},
        {"park", EventZone::Shape::Circle, {100, 0, 20}},
    };
    struct Case {
        Vec3 at;
        const char* yard;
        const char* tower;
        const char* park;
    };
    const Case cases[] = {
        {{10, 10, 5}, "in", "out", "out"},                                         // the box's corner
        {{10, 10, 5.01f}, "out", "out", "out"}, {{100, 0, 40}, "out", "in", "in"}, // the sphere's border
        {{100, 0, 39.9f}, "out", "out", "in"}, // below the sphere, inside the circle at any height
        {{120, 0, -900}, "out", "out", "in"},   {{120.1f, 0, 0}, "out", "out", "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << "," << c.at.z);
        EXPECT_EQ(inside_zone(zones[0], c.at), std::string(c.yard) == "in");
        EXPECT_EQ(inside_zone(zones[1], c.at), std::string(c.tower) == "in");
        EXPECT_EQ(inside_zone(zones[2], c.at), std::string(c.park) == "in");
    }
    PlayerWatch watch;
    auto r = run({standing({5, 5, 0}), standing({5, 5, 0}), standing({100, 0, 45}), standing({100, 0, 45})}, zones,
                 &watch);
    ASSERT_EQ(kinds(r[0]), std::vector<K>{K::ZoneEntered});
    EXPECT_EQ(r[0][0].zone, "yard");
    ASSERT_EQ(kinds(r[1]), (std::vector<K>{K::ZoneLeft, K::ZoneEntered, K::ZoneEntered}));
    EXPECT_EQ(r[1][0].zone, "yard");
    EXPECT_EQ(r[1][1].zone, "tower");
    EXPECT_EQ(r[1][2].zone, "park");
    EXPECT_TRUE(r[2].empty());
    // A zone that no longer exists leaves the set without an event.
    zones.erase(zones.begin() + 1);
    EXPECT_EQ(kinds(compare_player_samples(watch, standing({100, 0, 45}), zones)), std::vector<K>{});
    EXPECT_EQ(watch.zones_in, std::vector<std::string>{"park"});
}

} // namespace
