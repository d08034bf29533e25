// What the stand-in game keeps for models, streaming, creation records, vehicles,
// seats and tasks. Shared by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "standin/game/game.h"
#include "standin/game/layout/all.h"

namespace standin {

struct EntityState;
struct CommandEntry;

struct ModelState {
    ModelSpec spec;
    std::uint64_t info = 0;  // the model info in the model-info pool
    std::uint32_t index = 0; // the model index the game hands out
    bool loaded = false;
    std::uint64_t streaming_since = 0; // frame of the first request while not loaded
    bool streaming = false;
};

struct VehicleState {
    std::uint32_t passenger_seats = 3;
    std::uint32_t doors = 4;
    std::map<std::int32_t, std::uint32_t> occupants; // command seat -> ped id
    std::uint64_t seat_manager = 0;
    std::uint64_t ready_at_frame = 0; // seat manager ready from this frame on
    bool never_ready = false;
    std::uint64_t setup_record = 0; // record the set-up took, 0 when none
    bool setup_done = false;
    bool engine = false;
    bool needed = false; // the player needs it
    std::uint64_t drawable = 0;
    std::uint64_t paint = 0;
    std::uint64_t damage = 0;
    std::uint64_t parts = 0;
    std::uint32_t restores = 0;
    std::vector<std::uint32_t> door_values;
};

struct PedState {
    Task task;
    bool deletable = true;
};

struct WorldState {
    std::map<std::uint64_t, ModelState> models; // by hash
    std::uint16_t next_request = 1;
    std::map<std::uint16_t, std::uint64_t> requests; // request word -> model hash

    // Game allocations not given back yet: token -> what it is.
    std::map<std::uint64_t, std::string> outstanding;
    std::map<std::string, std::int64_t, std::less<>> bad_releases;

    std::map<std::uint32_t, VehicleState> vehicles; // by entity id
    std::map<std::uint32_t, PedState> peds;         // by entity id
    std::map<std::uint32_t, bool> mission_held;     // by entity id
    std::uint32_t seat_ready_frames = 3;
    bool setup_accepts = true;
    std::uint64_t setup_host = 0;
    std::uint64_t damage_host = 0;
    std::uint64_t ped_record_methods = 0;
    std::set<std::uint64_t> vehicle_records; // prepared and not released

    std::uint64_t frame = 0;
    std::uint64_t now_ms = 0;
};

// Glue with the rest of the stand-in (world.cpp).
void register_world_commands(Game::State& s);
void init_world(Game::State& s);
void world_on_spawn(Game::State& s, EntityState& e);
void world_on_remove(Game::State& s, const EntityRef& e);
void world_before_step(Game::State& s, std::uint64_t ms);
void world_after_step(Game::State& s, std::uint64_t ms);

// Per area.
void add_task_commands(std::vector<CommandEntry>& commands);
void add_vehicle_commands(std::vector<CommandEntry>& commands);
void step_tasks_before(Game::State& s, float dt);
void step_tasks_after(Game::State& s);

// Shared helpers.
std::uint64_t new_token(Game::State& s, const char* what); // a game allocation to give back
void give_back(Game::State& s, std::uint64_t token, const char* what);
VehicleState& vehicle_state(Game::State& s, const EntityState& e);
PedState& ped_state(Game::State& s, const EntityState& e);
ModelState* model_by_index(Game::State& s, std::uint32_t index);
// Seats a ped in a vehicle's seat (command numbering); false when the seat is taken or missing.
bool put_in_seat(Game::State& s, EntityState& ped, EntityState& vehicle, std::int32_t seat);
void leave_seat(Game::State& s, EntityState& ped);
// The vehicle and seat a ped sits in, if any.
EntityState* vehicle_of(Game::State& s, const EntityState& ped, std::int32_t* seat = nullptr);
EntityState* by_handle_words(Game::State& s, const std::uint64_t* words);
void entity_at(const EntityState& e, Vec& position, float& heading);

} // namespace standin
