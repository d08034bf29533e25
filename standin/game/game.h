// The stand-in game: the game image the library's real access code runs against,
// natively and inside the Windows stand-in host. It writes PE headers with a code
// range and an exception table, a jump stub at every fixed function offset the
// library calls (landing in simulation functions of the Microsoft x64 convention),
// script-command handlers in the shape the hash scan recognises, and the pools and
// records at the fixed data offsets. Code pages it does not use stay inaccessible
// and the unused bytes of its own code pages are int3, so a call of an unknown
// offset fails loudly with the offset in the message.
//
// Tests step its small deterministic world with the virtual clock, read the log
// of every game call, switch faults on per function, and check that every call
// came from the game's thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game_layout.h"

namespace standin {

enum class Kind : std::uint8_t { Ped = 0, Vehicle = 1, Object = 2, Building = 3 };

struct Vec {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec&) const = default;
};

// A fault a function or command shows instead of its work.
enum class Fault : std::uint8_t {
    None,
    // Does nothing and answers 0: no record for lookups, an empty handle, a
    // refused command with zero results.
    AnswerZero,
    // Record lookups answer an address that fails the game address check.
    AnswerBadAddress,
};

// One game call as the call log keeps it: the function's or command's name and
// its arguments by value (inputs behind pointers as their values, output
// pointers left out; command argument words as they are).
struct GameCall {
    std::string name;
    std::vector<std::uint64_t> args;
};

struct GameOptions {
    std::uint32_t ped_capacity = 32;
    std::uint32_t vehicle_capacity = 32;
    std::uint32_t object_capacity = 32;
    std::uint32_t building_capacity = 8;
    std::uint32_t model_info_capacity = 8;
    std::uint32_t item_size = 0x200;
    // Hashed commands whose handlers are left out of the image.
    std::vector<std::uint64_t> missing_commands;
};

struct EntitySpec {
    Vec position;
    float heading = 0;
    Vec velocity;
    float health = 100;
    float max_health = 100;
    bool physics = true;
};

// A spawned entity as the stand-in knows it.
struct EntityRef {
    Kind kind = Kind::Ped;
    std::uint32_t index = 0;
    std::uint64_t object = 0;
    std::uint32_t id = 0;
};

// How the game records that a ped sits in a vehicle (the library reads either).
enum class SeatWay : std::uint8_t { SeatComponent, PedRecord };

// A model the game knows: what it is, and how it streams in.
enum class ModelKind : std::uint8_t { Object, Vehicle, Ped };
inline constexpr std::uint32_t kNever = 0xFFFFFFFF;
struct ModelSpec {
    std::uint64_t hash = 0;
    ModelKind kind = ModelKind::Ped;
    std::uint32_t load_frames = 2; // frames after the first request; kNever: it never loads
    bool resident = false;         // loaded from the start without a request, and stays
    std::uint32_t passenger_seats = 3;
    std::uint32_t doors = 4;
    bool default_outfit = true; // new peds of the model have one
};

// A ped's task as the stand-in decoded the task command's words.
enum class TaskKind : std::uint8_t { None, GoTo, GoToEntity, Follow, Attack, EnterVehicle, StandStill, Wander, Cruise, DriveTo };
struct Task {
    TaskKind kind = TaskKind::None;
    std::uint32_t type = 0;
    std::uint32_t status = 8; // as the status command answers it
    Vec target;
    std::uint32_t target_id = 0; // the entity it is about (the vehicle for the drive tasks)
    Vec offset;
    float speed = 0;
    std::int32_t seat = 0;    // command numbering: -1 driver, n passenger n
    std::int32_t timeout = 0; // ms, -1 for none
    std::uint32_t flags = 0;  // attack flags, driving style
    float stop_within = 0;
    float radius = 0; // of a wander
    std::uint64_t given_at_ms = 0;
    std::vector<std::uint64_t> words; // the command's argument words as they came
};

class Game {
public:
    explicit Game(GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static Game* current();

    std::uint64_t base() const;
    template <typename T = std::uint8_t>
    T* at(std::uint64_t rva) const {
        return reinterpret_cast<T*>(base() + rva);
    }

    // ---- World -------------------------------------------------------------
    // Takes the lowest free slot of the kind's pool; the slot's generation moves on.
    EntityRef spawn(Kind kind, const EntitySpec& spec = {});
    // Frees the slot: its flag word loses the live bits, its handle resolves to nothing.
    void remove(const EntityRef& entity);
    void set_player(const EntityRef* ped); // null empties the player slot
    // The game's own keyboard state (read by the library while the game window is
    // not in the foreground): the key's byte in the current half.
    void set_key(std::uint8_t vk, bool down);
    void seat(const EntityRef& ped, const EntityRef& vehicle, SeatWay way);
    void unseat(const EntityRef& ped);
    // Moves every entity with physics by its velocity and ends the frame (held-back
    // controls are released).
    void step(std::uint64_t ms);

    Vec position(const EntityRef& e) const;
    float heading(const EntityRef& e) const;
    Vec velocity(const EntityRef& e) const;
    void set_health(const EntityRef& e, float current, float maximum);
    std::uint64_t physics_record(const EntityRef& e) const;
    std::uint32_t flag_word(const EntityRef& e) const;
    std::uint32_t group_of(const EntityRef& ped) const;
    std::uint32_t default_group_of(const EntityRef& ped) const;
    layout::PoolRecord& pool_record(std::uint32_t pool_index) const;
    layout::GameObject& object(const EntityRef& e) const;
    layout::SeatComponent& seat_component(const EntityRef& ped);

    // ---- Commands ----------------------------------------------------------
    void set_profile_stat(std::uint32_t value_hash, std::int32_t value);
    std::int32_t profile_stat(std::uint32_t value_hash) const;
    void know_group(std::uint32_t group_hash);
    void set_control_active(std::uint32_t control_hash, bool active);
    bool control_held_back(std::uint32_t control_hash) const;
    // The handler address the stand-in generated for a hashed command (0 when left out).
    std::uint64_t hashed_handler_rva(std::uint64_t hash) const;

    // ---- Log, faults, threads ---------------------------------------------
    const std::vector<GameCall>& calls() const;
    std::vector<GameCall> calls_named(std::string_view name) const;
    void clear_calls();
    // By function or command name as the log shows it; an unknown name aborts.
    void set_fault(std::string_view name, Fault fault);
    std::uint64_t foreign_thread_calls() const;

    // ---- Models, creation, vehicles, seats and tasks (world.cpp) -------------
    void add_model(const ModelSpec& spec);
    bool model_loaded(std::uint64_t hash) const;
    std::uint32_t model_index(std::uint64_t hash) const;
    std::size_t model_requests() const; // request words out and not given back
    // What the library took from the game and has not given back, by kind, and what it
    // gave back that the game never handed out: empty when its books balance.
    std::map<std::string, std::int64_t> unreleased() const;
    // An object of the model as the game's own world has one: drawn, with its model info.
    EntityRef place_object(std::uint64_t model_hash, const Vec& position);
    std::optional<EntityRef> entity_of(std::uint64_t object) const;
    std::uint64_t model_of(const EntityRef& e) const; // 0 when it has no model info
    void set_population(const EntityRef& e, std::uint32_t type);
    void set_mission_held(const EntityRef& e, bool held);
    void set_deletable(const EntityRef& ped, bool deletable);
    void set_needed(const EntityRef& vehicle, bool needed);
    // The ped record's seat change under way (kNoSeatRequest: none).
    void set_seat_request(const EntityRef& ped, std::uint32_t request);

    // Vehicles created from now on have their seats ready this many frames later (kNever: never).
    void set_seat_ready_frames(std::uint32_t frames);
    void set_seats_ready(const EntityRef& vehicle, bool ready);
    void set_passenger_seats(const EntityRef& vehicle, std::uint32_t seats);
    // The game object that takes new vehicles into their set-up, and whether it takes them.
    void set_vehicle_setup_host(bool present, bool accepts = true);
    void set_damage_host(bool present);
    bool vehicle_setup_done(const EntityRef& vehicle) const;
    // Seats in command numbering: -1 the driver, n passenger n.
    std::optional<std::int32_t> seat_of(const EntityRef& ped) const;
    std::optional<EntityRef> occupant(const EntityRef& vehicle, std::int32_t seat) const;
    void put_in_seat(const EntityRef& ped, const EntityRef& vehicle, std::int32_t seat);
    bool engine_on(const EntityRef& vehicle) const;
    void set_paint(const EntityRef& vehicle, float r, float g, float b);
    Vec paint(const EntityRef& vehicle) const;
    float paint_dirt(const EntityRef& vehicle) const;
    std::uint8_t damage_flags(const EntityRef& vehicle) const;
    void damage_parts(const EntityRef& vehicle, std::uint32_t count); // the first `count` parts
    std::uint32_t damaged_parts(const EntityRef& vehicle) const;
    std::uint32_t restores(const EntityRef& vehicle) const;
    float health(const EntityRef& e) const;

    Task task_of(const EntityRef& ped) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
