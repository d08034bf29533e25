// Game events derived from the player: a sample of the player every 100 ms, and the
// changes between two samples as game events.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/engine/engine_types.h"
#include "ormel/events/event_types.h"
#include "ormel/game/world/blips.h"

namespace ormel {

struct PlayerVehicle {
    Entity vehicle;
    Seat seat;
    bool live = false; // the vehicle still checked when the sample was read
};

// One reading of the player; what could not be read stays empty.
struct PlayerSample {
    std::optional<Entity> ped;
    bool dead = false;
    std::optional<u64> model;
    std::optional<Vec3> position;
    std::optional<PlayerVehicle> vehicle;
    WeaponValue weapon;
    std::optional<u32> wanted;
    Interior interior;
    std::optional<MapPoint> waypoint;
};

// What the runtime keeps between samples.
struct PlayerWatch {
    u64 sampled_at = 0;
    std::optional<PlayerSample> last;
    // The waypoint reported as reached, so that each is reported once.
    bool reached = false;
    MapPoint reached_at;
    // Names of the zones the player is in, in the order entered.
    std::vector<std::string> zones_in;
};

inline constexpr u64 kPlayerSampleMs = 100;

// Reads the player from the game.
PlayerSample read_player_sample();

// The changes from the watch's last sample to `sample`, in the order the game
// events are raised; `sample` becomes the last one. The first sample raises none.
std::vector<GameEvent> compare_player_samples(PlayerWatch& watch, PlayerSample sample, std::span<const EventZone> zones);

// On the border counts as inside.
bool inside_zone(const EventZone& zone, const Vec3& position);

} // namespace ormel
