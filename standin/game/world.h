// What the stand-in game keeps for items and inventories, weapons, outfits, blips,
// the waypoint, heights and probes, player and ped state, cameras, on-screen text,
// labels and its languages. Shared by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "standin/game/game.h"
#include "standin/game/layout/all.h"

namespace standin {

struct EntityState;
struct CommandEntry;

struct HeldItem {
    std::int32_t count = 0;
    std::uint64_t record = 0;      // the inventory record, made when first held
    std::uint64_t arrives_at = 0;  // ms: a given weapon shows up in the inventory then
    std::uint32_t ammo = 0;
};

// What the stand-in keeps of one entity: a ped's inventory, weapons and clothes,
// and what any entity answers to the world queries.
struct PlayEntity {
    bool present = true;
    bool accepts = true;
    std::uint64_t object = 0;
    std::uint64_t slots = 0;
    std::uint64_t adder = 0;
    std::map<std::uint32_t, HeldItem> items;
    std::uint64_t weapon_state = 0;
    std::uint64_t equipment = 0;
    std::uint32_t drawn = 0;     // the weapon the ped holds out
    std::string drawn_by;        // "equip" or "script"
    std::uint64_t skeleton = 0;
    std::uint64_t player_record = 0;
    std::vector<OutfitItem> clothes;
    std::optional<std::pair<std::uint64_t, std::uint32_t>> applied;
    std::uint32_t life_state = 0;
    std::uint32_t accuracy = 0;
    std::uint32_t interior = 0;
};

struct OutfitState {
    std::uint64_t token = 0;
    std::uint64_t record = 0;
    std::uint32_t capacity = 0;
    std::vector<OutfitItem> items;
};

struct BlipState {
    std::uint64_t object = 0;
    std::uint32_t sprite = 0;
    std::string name;
    bool game_owned_info = false; // the info came from the library and the game took it
};

struct PlayState {
    std::uint64_t item_table = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> item_list; // hash, kind in table order
    std::map<std::uint32_t, std::uint64_t> item_records;            // hash -> record
    std::map<std::uint32_t, WeaponSpec> weapons;
    std::map<std::uint32_t, std::uint64_t> weapon_infos;
    std::map<std::uint32_t, std::uint64_t> labels; // label hash -> text in the heap
    std::map<std::uint32_t, PlayEntity> peds;  // by entity id (vehicles too)
    std::uint32_t weapon_arrival_ms = 0;
    bool equip_works = true;
    std::uint64_t counters[4] = {11, 22, 33, 44};

    std::map<std::uint32_t, OutfitState> outfits; // by id
    std::uint32_t next_outfit = 0x00010001;
    std::set<std::uint32_t> rejected_items;
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint64_t> asked_at_frame; // descriptor -> first asked
    std::uint32_t outfit_ready_frames = 2;
    std::uint32_t lock_depth = 0;
    std::uint32_t unlocked_record_reads = 0;

    std::uint64_t blip_manager = 0;
    std::uint64_t other_info_methods = 0; // method table of the infos of the game's own blips
    std::map<std::uint32_t, BlipState> blips;
    std::uint32_t next_blip = 0x101;
    std::set<std::uint32_t> rejected_sprites;
    std::optional<std::uint32_t> remove_on_next_blip; // entity id
    std::uint64_t waypoint = 0;
    std::uint64_t last_waypoint_value = 0;

    std::vector<Box> ground;
    std::vector<Box> water;
    std::uint32_t next_probe = 1;
    bool probes_delayed = false;
    struct ProbeResult {
        bool hit = false;
        Vec position, normal;
        std::uint64_t handle[2] = {0, 0};
        std::uint32_t frames_left = 0;
    };
    std::map<std::uint32_t, ProbeResult> probe_results;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> relations;
    CameraSpec cameras[2];
    std::optional<RoadNodeSpec> road_node;
    std::uint32_t occupied = 0;
    std::map<std::uint32_t, bool> frozen; // by entity id
    std::map<std::uint32_t, std::uint32_t> door_locks;
    std::map<std::uint32_t, std::uint32_t> ped_groups;
    std::set<std::uint32_t> in_combat;

    std::uint64_t feed = 0;
    std::uint64_t subtitles = 0;
    std::uint32_t subtitle_answer = 0x40;
    std::vector<ScreenText> screen;

    std::uint64_t language_rows = 0;
    std::uint64_t settings_holder = 0;
    std::uint64_t settings = 0;
    std::uint64_t settings_methods = 0;
    std::vector<std::uint32_t> applied_languages;

    std::uint64_t now_ms = 0;
    std::uint64_t frame = 0;
};

// Glue with the rest of the stand-in (play.cpp).
void register_play_commands(Game::State& s);
void init_play(Game::State& s);
void play_after_step(Game::State& s, std::uint64_t ms);

// Per area.
// The world's functions that are not about blips (world_queries.cpp).
void* world_query_function(world::Fn fn);
void add_inventory_commands(std::vector<CommandEntry>& commands);
void add_probe_commands(std::vector<CommandEntry>& commands);
void add_mod_commands(std::vector<CommandEntry>& commands);
void init_inventory(Game::State& s);
void init_blips(Game::State& s);
void init_text(Game::State& s);

// Shared helpers.
PlayEntity& play_ped(Game::State& s, const EntityState& e);
EntityState* play_by_handle(Game::State& s, const std::uint64_t* words);
// A copy of a NUL-terminated text in the heap.
std::uint64_t heap_text(Game::State& s, std::string_view text);
std::string read_text(std::uint64_t address);
// Argument words as the commands take them: a 32-bit value with bits above it, or a
// float whose word is not one, is the caller's packing fault.
std::uint32_t word32(const char* command, std::uint64_t word);
float word_f32(const char* command, std::uint64_t word);
Vec word_vec(const char* command, const std::uint64_t* words);

} // namespace standin
