// The stand-in game's script commands: the registry every handler reaches by its
// key, the relationship, control and profile commands, and the argument words as
// the commands take them.
#include "standin/game/commands.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Dispatches script command calls by position: the key a handler passes is an index into the
// vector that register_commands fills, so registration order decides which command a key reaches.
// Registration has to come first, since any key aborts on an empty table. A call is reported
// through enter, may be cut short by a fault, and otherwise runs its simulation on the shared game
// state. Commands added after the core ones are wrapped in an argument count check, and the
// helpers at the end turn raw 64-bit words into typed values.
[[noreturn]] void packing(const char* command, const char* what) {
    std::fprintf(stderr, "stand-in game: %s: %s\n", command, what);
    std::abort();
}

// Reached through the pointer from function_target, not by key, so it does its own enter and fault
// check. A fault answers 0, the same as an unknown group.
ORMEL_MSABI uint64_t relationship_group_known(uint32_t group) {
    auto& s = game_state();
    s.enter("relationship_group_known", {group});
    if (s.fault("relationship_group_known") != Fault::None)
        return 0;
    return s.known_groups.count(group) ? 1 : 0;
}

void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

void add_core_commands(std::vector<CommandEntry>& commands) {
    // The handle fills a[0] and a[1], which puts the group in the third word. When by_handle_words
    // finds no entity, the call has no effect.
    add(commands, "set_ped_relationship_group", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        if (EntityState* e = by_handle_words(s, a))
            e->group = static_cast<uint32_t>(a[2]);
    });
    add(commands, "set_ped_default_relationship_group", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        if (EntityState* e = by_handle_words(s, a))
            e->default_group = static_cast<uint32_t>(a[2]);
    });
    add(commands, "disable_control", [](Game::State& s, const uint64_t* a, uint32_t count, uint64_t*) {
        // (pad 0, control, 0 or 1)
        if (count != 3 || a[0] != 0 || a[2] > 1 || (a[1] >> 32) != 0)
            packing("disable_control", "not (0, a 32-bit control, 0 or 1)");
        s.controls_held_back.insert(static_cast<uint32_t>(a[1]));
    });
    add(commands, "control_active", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const uint32_t control = static_cast<uint32_t>(a[1]);
        const auto it = s.controls_active.find(control);
        // Holding back wins over active: a control set active still reads 0 while it is in
        // controls_held_back.
        r[0] = it != s.controls_active.end() && it->second && !s.controls_held_back.count(control);
    });
    add(commands, "read_profile_stat", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const auto it = s.profile_stats.find(static_cast<uint32_t>(a[0]));
        // Going through uint32_t stops sign extension: a stat of -1 reads as 0xFFFFFFFF with the
        // upper half of the word clear.
        r[0] = static_cast<uint32_t>(it == s.profile_stats.end() ? 0 : it->second);
    });
    add(commands, "write_profile_stat", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        // Writes carry float bits while reads return an integer. 2.75 arrives as 0x40300000 and is
        // stored as 2, truncated toward zero.
        s.profile_stats[static_cast<uint32_t>(a[0])] =
            static_cast<std::int32_t>(std::bit_cast<float>(static_cast<uint32_t>(a[1])));
    });
    add(commands, "decoy", [](Game::State&, const uint64_t*, uint32_t, uint64_t*) {
        std::fprintf(stderr, "stand-in game: a decoy handler the scan must not take was called\n");
        std::abort();
    });
}

// The argument words a command's handler takes, from its layout header; ~0u for none.
uint32_t arg_words_of(const std::string& name) {
    for (const tasks::CommandSlot& c : tasks::kCommands)
        if (name == c.name)
            return c.arg_words;
    for (const inventory::CommandSlot& c : inventory::kCommands)
        if (name == c.name)
            return c.arg_words;
    for (const world::CommandSlot& c : world::kCommands)
        if (name == c.name)
            return c.arg_words;
    for (const mod_commands::HashedCommand& c : mod_commands::kHashedCommands)
        if (name == c.name)
            return c.arg_words;
    // Zero would read as a command without arguments, so a missing slot needs a value that no real
    // count reaches.
    return ~0u;
}

} // namespace

void* function_target(commands::Fn fn) {
    if (fn == commands::Fn::RelationshipGroupKnown)
        return reinterpret_cast<void*>(&relationship_group_known);
    no_simulation(function_name(fn));
}

// Clearing first makes a repeated call rebuild the same keys instead of appending duplicates.
// Moving one of the add calls shifts the keys of the commands after it.
void register_commands(Game::State& s) {
    s.commands.clear();
    add_core_commands(s.commands);
    // The seven core commands take keys 0 to 6, so this is 7, and the loop below leaves them
    // unwrapped and without a slot lookup.
    const std::size_t first = s.commands.size();
    add_task_commands(s.commands);
    add_vehicle_commands(s.commands);
    add_inventory_commands(s.commands);
    add_world_commands(s.commands);
    add_mod_commands(s.commands);
    // Each handler takes exactly its command's words; a different count is the caller's fault.
    for (std::size_t i = first; i < s.commands.size(); ++i) {
        const uint32_t words = arg_words_of(s.commands[i].name);
        if (words == ~0u) {
            std::fprintf(stderr, "stand-in game: command %s has no slot\n", s.commands[i].name.c_str());
            std::abort();
        }
        // The capture moves the old simulation out before the assignment replaces it, so the
        // wrapper owns it. The name is copied because the entry still needs its own.
        s.commands[i].sim = [sim = std::move(s.commands[i].sim), words, name = s.commands[i].name](
                                Game::State& st, const uint64_t* a, uint32_t count, uint64_t* r) {
            if (count != words) {
                std::fprintf(stderr, "stand-in game: %s takes %u argument words, not %u\n", name.c_str(), words, count);
                std::abort();
            }
            sim(st, a, count, r);
        };
    }
}

extern "C" ORMEL_MSABI void standin_command_entry(commands::CommandCall* call, std::uint64_t key) {
    auto& s = game_state();
    if (key >= s.commands.size()) {
        std::fprintf(stderr, "stand-in game: command handler with unknown key %llu\n",
                     static_cast<unsigned long long>(key));
        std::abort();
    }
    const CommandEntry& c = s.commands[key];
    s.enter(c.name, std::vector<uint64_t>(call->args, call->args + call->arg_count));
    // On a fault the result words are left as the caller passed them, and the wrapper's count
    // check does not run either.
    if (s.fault(c.name) != Fault::None)
        return;
    c.sim(s, call->args, call->arg_count, call->results);
}

uint32_t word32(const char* command, uint64_t word) {
    if (word >> 32)
        packing(command, "a 32-bit argument with bits above it");
    return static_cast<uint32_t>(word);
}

float word_f32(const char* command, uint64_t word) { return std::bit_cast<float>(word32(command, word)); }

// x sits in the low half of the first word, y in the high half, and z alone in the second, whose
// upper half must be zero. (1, 2, 3) arrives as 0x400000003F800000 and 0x40400000.
Vec word_vec(const char* command, const uint64_t* w) {
    return {std::bit_cast<float>(static_cast<uint32_t>(w[0])), std::bit_cast<float>(static_cast<uint32_t>(w[0] >> 32)),
            word_f32(command, w[1])};
}

} // namespace standin
