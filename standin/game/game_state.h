// What the stand-in game keeps behind its image: the entities, the call log, fault
// switches, the command registry, its clock and the books of what the library took,
// and each area's own state. Shared by its own files only.
#pragma once

#include <cstring>
#include <functional>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ormel-rt/base.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/layout/all.h"
#include "standin/game/inventory/bank.h"
#include "standin/game/commands/commands.h"
#include "standin/game/inventory/inventory.h"
#include "standin/game/ui/languages.h"
#include "standin/game/commands/mod_commands.h"
#include "standin/game/ui/movies.h"
#include "standin/game/input/pads.h"
#include "standin/game/ui/phone_draw.h"
#include "standin/game/entities/pools.h"
#include "standin/game/ui/screen_text.h"
#include "standin/game/entities/spawning.h"
#include "standin/game/world/mod_tick.h"
#include "standin/game/ui/speech.h"
#include "standin/game/entities/tasks.h"
#include "standin/game/world/world.h"

namespace standin {

// A call the game would not take (a wrong argument, a record not prepared): the stand-in
// stops the program with the rule it broke.
[[noreturn]] void wrong(const char* what);

struct EntityState {
    EntityRef ref;
    Vec velocity;
    float health = 0;
    float max_health = 0;
    std::uint64_t physics = 0;        // physics record in the heap, 0 without physics
    std::uint64_t seat_component = 0; // lazily made
    std::uint64_t ped_record = 0;     // lazily made
    std::uint64_t handle_word = 0;
    std::uint32_t group = 0;
    std::uint32_t default_group = 0;
};

struct Game::State {
    GameOptions options;
    std::uint64_t base = 0;
    std::uint64_t heap_next = 0;
    PoolState pools[kPoolCount];
    std::map<std::uint32_t, EntityState> entities; // by id
    std::uint32_t next_id = 1;

    std::vector<GameCall> calls;
    std::map<std::string, Fault, std::less<>> faults;
    struct OneCallFault {
        std::uint32_t skip = 0;
        Fault fault = Fault::None;
    };
    mutable std::map<std::string, OneCallFault, std::less<>> one_call_faults;
    std::set<std::string, std::less<>> known_names;
    std::thread::id game_thread;
    std::uint64_t foreign_thread_calls = 0;

    std::vector<CommandEntry> commands; // by dispatch key
    std::map<std::uint64_t, std::uint32_t> hashed_rva;
    std::map<std::uint32_t, std::int32_t> profile_stats;
    std::map<std::uint32_t, float> profile_written; // the last value written, by value hash
    std::vector<std::uint32_t> profile_prepared;
    std::set<std::uint32_t> known_groups;
    std::map<std::uint32_t, bool> controls_active;
    std::set<std::uint32_t> controls_held_back;

    std::uint64_t frame = 0;
    std::uint64_t now_ms = 0;
    // Game allocations not given back yet: token -> what it is.
    std::map<std::uint64_t, std::string> outstanding;
    std::map<std::string, std::int64_t, std::less<>> bad_releases;

    SpawningState spawning;
    TasksState tasks;
    InventoryState inventory;
    WorldState world;
    TextState text;
    LanguageState language;
    ModCommandsState mod_commands;
    PadsState pads;
    MoviesState movies;
    SpeechGameState speech;
    PhoneDrawState phone_draw;
    BankState bank;
    ModTickGameState mod_tick;

    // Blocks given back: each waits in the quarantine before a later allocation of its
    // size class may have it again.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> heap_quarantine; // address, size class
    std::map<std::uint64_t, std::vector<std::uint64_t>> heap_reusable;   // by size class

    // Allocation in the image's heap area (zeroed, 16-aligned): a block given back of the
    // same size class, else the next free room.
    std::uint64_t heap_alloc(std::uint64_t size);
    // Gives a block back as the game's own records are when they end; it is poisoned.
    void heap_free(std::uint64_t address, std::uint64_t size);
    EntityState* by_object(std::uint64_t object);
    // A ped's seat component (with its seat record) and ped record, made on first use.
    std::uint64_t seat_component(EntityState& e);
    std::uint64_t ped_record(EntityState& e);
    EntityState* by_id(std::uint32_t id);
    Fault fault(std::string_view name) const;
    // Logs the call and checks its thread.
    void enter(std::string_view name, std::vector<std::uint64_t> args);
    // The prologue of a routine with a fault switch: records the call, and gives the
    // fault's answer when one is switched on for `name`.
    std::optional<std::uint64_t> enter_faultable(std::string_view name, std::vector<std::uint64_t> args) {
        enter(name, std::move(args));
        return fault_answer(name);
    }
    // The answer of the fault switched on for `name`, none when there is none.
    std::optional<std::uint64_t> fault_answer(std::string_view name) const {
        std::uint64_t answer;
        if (faulted(name, answer))
            return answer;
        return std::nullopt;
    }
    // When a fault is switched on for `name`: its answer (0 or a bad address) and true.
    bool faulted(std::string_view name, std::uint64_t& answer) const {
        switch (fault(name)) {
        case Fault::None: return false;
        case Fault::AnswerZero: answer = 0; return true;
        case Fault::AnswerBadAddress: answer = base + layout::kHeapRva + 4; return true;
        case Fault::AnswerAddressBelowRange: answer = 0xFFF8; return true;
        case Fault::AnswerAddressAboveRange: answer = 0x7FFFFFFF0000; return true;
        }
        return false;
    }
};

// The state of the installed game; aborts when none is.
Game::State& game_state();

// What each function the stand-in places lands in, by the layout header that places it.
void* function_target(entities::Fn fn);
void* function_target(commands::Fn fn);
void* function_target(spawning::Fn fn);
void* function_target(tasks::Fn fn);
void* function_target(inventory::Fn fn);
void* function_target(world::Fn fn);
void* function_target(text::Fn fn);
void* function_target(language::Fn fn);
void* function_target(movies::Fn fn);
void* function_target(speech::Fn fn);
void* function_target(phone_draw::Fn fn);
void* function_target(bank::Fn fn);
[[noreturn]] void no_simulation(const char* function);

// Calls `visit` with the function table of every layout header that places functions.
template <typename Visit>
void for_each_function_table(Visit&& visit) {
    visit(entities::kFunctions);
    visit(commands::kFunctions);
    visit(spawning::kFunctions);
    visit(tasks::kFunctions);
    visit(inventory::kFunctions);
    visit(world::kFunctions);
    visit(text::kFunctions);
    visit(language::kFunctions);
    visit(movies::kFunctions);
    visit(speech::kFunctions);
    visit(phone_draw::kFunctions);
    visit(bank::kFunctions);
}

inline const auto& function_table(entities::Fn) { return entities::kFunctions; }
inline const auto& function_table(commands::Fn) { return commands::kFunctions; }
inline const auto& function_table(spawning::Fn) { return spawning::kFunctions; }
inline const auto& function_table(tasks::Fn) { return tasks::kFunctions; }
inline const auto& function_table(inventory::Fn) { return inventory::kFunctions; }
inline const auto& function_table(world::Fn) { return world::kFunctions; }
inline const auto& function_table(text::Fn) { return text::kFunctions; }
inline const auto& function_table(language::Fn) { return language::kFunctions; }
inline const auto& function_table(movies::Fn) { return movies::kFunctions; }
inline const auto& function_table(speech::Fn) { return speech::kFunctions; }
inline const auto& function_table(phone_draw::Fn) { return phone_draw::kFunctions; }
inline const auto& function_table(bank::Fn) { return bank::kFunctions; }
template <typename Fn>
const auto& function_slot(Fn fn) {
    return function_table(fn)[static_cast<int>(fn)];
}
template <typename Fn>
const char* function_name(Fn fn) {
    const auto& table = function_table(fn);
    return static_cast<std::size_t>(fn) < std::size(table) ? table[static_cast<int>(fn)].name : "(none)";
}

// The data slots of every layout header that places data, by their enums.
inline const auto& data_table(entities::Data) { return entities::kData; }
inline const auto& data_table(spawning::Data) { return spawning::kData; }
inline const auto& data_table(tasks::Data) { return tasks::kData; }
inline const auto& data_table(inventory::Data) { return inventory::kData; }
inline const auto& data_table(world::Data) { return world::kData; }
inline const auto& data_table(text::Data) { return text::kData; }
inline const auto& data_table(language::Data) { return language::kData; }
inline const auto& data_table(pads::Data) { return pads::kData; }
inline const auto& data_table(movies::Data) { return movies::kData; }
inline const auto& data_table(speech::Data) { return speech::kData; }
inline const auto& data_table(phone_draw::Data) { return phone_draw::kData; }
inline const auto& data_table(bank::Data) { return bank::kData; }
inline const auto& data_table(mod_tick::Data) { return mod_tick::kData; }
template <typename Data>
std::uint32_t data_rva(Data d) {
    return data_table(d)[static_cast<int>(d)].rva;
}
// The slot's address in the installed game.
template <typename Data>
std::uint64_t data_address(const Game::State& s, Data d) {
    return s.base + data_rva(d);
}
template <typename T, typename Data>
T& data_at(const Game::State& s, Data d) {
    return *reinterpret_cast<T*>(data_address(s, d));
}

// Commits and zeroes a layout header's data slots.
template <typename Table>
void commit_data(Game::State& s, const Table& table) {
    for (const auto& d : table) {
        GameImage::instance().commit(d.rva, d.bytes);
        std::memset(reinterpret_cast<void*>(s.base + d.rva), 0, d.bytes);
    }
}

// Shared helpers (game.cpp).
EntityState& known_entity(Game::State& s, const EntityRef& e); // aborts for an entity that does not exist
EntityState* by_handle_words(Game::State& s, const std::uint64_t* words);
void entity_at(const EntityState& e, Vec& position, float& heading);
std::uint64_t new_token(Game::State& s, const char* what); // a game allocation to give back
void give_back(Game::State& s, std::uint64_t token, const char* what);
// A copy of a NUL-terminated text in the heap.
std::uint64_t heap_text(Game::State& s, std::string_view text);
std::string read_text(std::uint64_t address);

// Writes an entity's position and axes into its game object (entities.cpp).
void place_entity(const EntityState& e, const Vec& position, float heading);

// Code and headers (image_code.cpp).
void write_image(Game::State& s);

// Reports faults inside the image with their offsets (fault_reporter.cpp).
void install_fault_reporter(std::uint64_t base, std::uint64_t size);

} // namespace standin
