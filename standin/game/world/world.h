// What the stand-in game keeps for blips and the waypoint, heights and probes,
// relationship groups, player and ped state and the cameras. Shared by the
// stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standin/game/commands/commands.h"
#include "standin/game/game.h"

namespace standin {

struct EntityState;

struct BlipState {
    std::uint64_t object = 0;
    std::uint32_t sprite = 0;
    std::string name;
    std::uint32_t colour = 0;     // 0 until painted
    bool game_owned_info = false; // the info came from the library and the game took it
};

// What any entity answers to the world queries.
struct WorldEntity {
    std::uint64_t skeleton = 0;
    std::uint64_t player_record = 0;
    std::uint32_t life_state = 0;
    std::uint32_t accuracy = 0;
    std::uint32_t interior = 0;
    bool parachute_pack = false;
    std::int32_t parachute_state = -1; // the game's; negative while none is in use
    std::uint64_t pack_record = 0;
};

struct ProbeResult {
    bool hit = false;
    Vec position, normal;
    std::uint64_t handle[2] = {0, 0};
    std::uint32_t frames_left = 0;
};

struct WorldState {
    std::uint64_t blip_manager = 0;
    std::uint64_t other_info_methods = 0; // method table of the infos of the game's own blips
    std::map<std::uint32_t, BlipState> blips;
    std::uint32_t next_blip = 0x101;
    std::set<std::uint32_t> rejected_sprites;
    std::optional<std::uint32_t> remove_on_next_blip; // entity id
    std::uint64_t waypoint = 0;
    std::uint64_t last_waypoint_value = 0;

    std::map<std::uint32_t, WorldEntity> entities; // by entity id
    std::vector<Box> ground;
    std::vector<Box> water;
    std::uint32_t next_probe = 1;
    bool probes_delayed = false;
    std::map<std::uint32_t, ProbeResult> probe_results;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> relations;
    CameraSpec cameras[2];
};

// Blips and the waypoint (blips.cpp).
void init_blips(Game::State& s);
// Heights, probes, player and ped state, cameras (world_queries.cpp).
void* world_query_function(world::Fn fn); // the world's functions that are not about blips
void add_world_commands(std::vector<CommandEntry>& commands);
WorldEntity& world_entity(Game::State& s, const EntityState& e);
// Probe results that were not ready become ready a frame later.
void step_probes(Game::State& s);

} // namespace standin
