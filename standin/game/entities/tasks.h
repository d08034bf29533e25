// What the stand-in game keeps for vehicles, seats and ped tasks. Shared by the
// stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "standin/game/commands/commands.h"
#include "standin/game/game.h"

namespace standin {

struct EntityState;

struct VehicleState {
    std::uint32_t passenger_seats = 3;
    std::uint32_t doors = 4;
    std::int32_t seat_layout = 0;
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
    DriveFault drive_fault = DriveFault::None;
};

struct PedState {
    Task task;
    bool deletable = true;
};

struct TasksState {
    std::map<std::uint32_t, VehicleState> vehicles; // by entity id
    std::map<std::uint32_t, PedState> peds;         // by entity id
    std::uint32_t seat_ready_frames = 3;
    std::uint64_t damage_host = 0;
};

// Vehicles and seats (vehicles.cpp).
void init_vehicles(Game::State& s);
void add_vehicle_commands(std::vector<CommandEntry>& commands);
void vehicles_on_spawn(Game::State& s, EntityState& e);
void vehicles_on_remove(Game::State& s, const EntityRef& e);
void settle_seat_managers(Game::State& s);
VehicleState& vehicle_state(Game::State& s, const EntityState& e);
// Seats a ped in a vehicle's seat (command numbering); false when the seat is taken or missing.
bool put_in_seat(Game::State& s, EntityState& ped, EntityState& vehicle, std::int32_t seat);
void leave_seat(Game::State& s, EntityState& ped);
// The vehicle and seat a ped sits in, if any.
EntityState* vehicle_of(Game::State& s, const EntityState& ped, std::int32_t* seat = nullptr);

// Ped tasks (tasks.cpp).
void add_task_commands(std::vector<CommandEntry>& commands);
// A new task on the ped of the command's first two words (null for no ped), keeping the
// command's words.
Task* give_task(Game::State& s, const std::uint64_t* words, TaskKind kind, std::uint32_t type, std::uint32_t count);
void step_tasks_before(Game::State& s, float dt);
void step_tasks_after(Game::State& s);
PedState& ped_state(Game::State& s, const EntityState& e);

// Driving and flying (driving.cpp): the mod's drive, boat and flight orders, and one
// frame of a task that drives a vehicle; true once the vehicle is there.
void add_order_commands(std::vector<CommandEntry>& commands);
bool step_driving(Game::State& s, EntityState& ped, Task& task, float dt);

} // namespace standin
