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
    std::vector<TerrainPatch> terrain;
    std::vector<MapBox> boxes;
    std::vector<RoadSpec> roads;
    std::vector<RoadNodeSpec> road_nodes;  // the roads'
    std::vector<RoadNodeSpec> loose_nodes; // added one by one
    std::optional<RoadNodeSpec> road_node; // answered wherever the query is
    std::optional<std::uint32_t> on_road;  // answered wherever the query is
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

// The map (terrain.cpp). Ground is the highest land, water bed or box top at or below
// `below`; none where the ground is not loaded.
std::optional<float> ground_at(const Game::State& s, float x, float y, float below);
// The water surface there, if any.
std::optional<float> water_at(const Game::State& s, float x, float y);
// The terrain-height function: the highest land there, loaded or not; 0 for none (so 0
// out on open water).
float map_height(const Game::State& s, float x, float y);
// The first of the map's shapes (terrain and boxes) on the line from `a` along `d` (t
// from 0 to 1) before `best`, written into `r` with its t in `best`.
void probe_map(const Game::State& s, const Vec& a, const Vec& d, float& best, ProbeResult& r);
bool on_road(const Game::State& s, const Vec& p);
// The node nearest `at` (in 3D), of the major roads only when asked; null for none.
const RoadNodeSpec* nearest_road_node(const Game::State& s, const Vec& at, bool major_only);

} // namespace standin
