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
#include <memory>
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

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
