// The stand-in game's script commands: the registry every handler reaches by its
// key with the counts each call must carry, the relationship, control and profile
// commands, and the argument words as the commands take them.
#include "standin/game/commands/commands.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "standin/game/game_state.h"
#include "standin/game/layout/criminal.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Carries script command calls from a numeric key to a simulation working on the shared game
// state. The key is the command's index in the table, so registration order gives it its meaning,
// and register_commands must run before the first call. It also copies the word counts from the
// layout tables into the entries, and standin_command_entry holds a call to those counts before it
// reports the call, looks for a fault and runs the simulation. Wrong counts and badly packed words
// end the process with a message, so a mistake in the caller stops at the call that made it.
[[noreturn]] void packing(const char* command, const char* what) {
    std::fprintf(stderr, "stand-in game: %s: %s\n", command, what);
    std::abort();
}

// Called by address through function_target, so it bypasses standin_command_entry and repeats the
// enter and fault steps itself.
ORMEL_MSABI uint64_t relationship_group_known(uint32_t group) {
    auto& s = game_state();
    s.enter("relationship_group_known", {group});
    if (s.fault("relationship_group_known") != Fault::None)
        return 0;
    return s.known_groups.count(group) ? 1 : 0;
}

// The new entry's key is the table's size before the call, so the first command added gets key 0.
void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

void add_core_commands(std::vector<CommandEntry>& commands) {
    add(commands, "set_ped_relationship_group", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        if (EntityState* e = by_handle_words(s, a))
            e->group = static_cast<uint32_t>(a[2]);
    });
    add(commands, "set_ped_default_relationship_group", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        // The default group is a separate field: setting it leaves the ped's current group as it
        // was.
        if (EntityState* e = by_handle_words(s, a))
            e->default_group = static_cast<uint32_t>(a[2]);
    });
    add(commands, "disable_control", [](Game::State& s, const uint64_t* a, uint32_t count, uint64_t*) {
        // (pad 0, control, 0 or 1)
        if (count != 3 || a[0] != 0 || a[2] > 1 || (a[1] >> 32) != 0)
            packing("disable_control", "not (0, a 32-bit control, 0 or 1)");
        // The last word is only range-checked: 0 and 1 both hold the control back, and a repeated
        // call changes nothing because this is a set.
        s.controls_held_back.insert(static_cast<uint32_t>(a[1]));
    });
    add(commands, "control_active", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const uint32_t control = static_cast<uint32_t>(a[1]);
        const auto it = s.controls_active.find(control);
        r[0] = it != s.controls_active.end() && it->second && !s.controls_held_back.count(control);
    });
    add(commands, "read_profile_stat", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const auto it = s.profile_stats.find(static_cast<uint32_t>(a[0]));
        // A stat with no entry reads 0. The uint32_t cast keeps a negative value from filling the
        // upper half of the result word.
        r[0] = static_cast<uint32_t>(it == s.profile_stats.end() ? 0 : it->second);
    });
    add(commands, "write_profile_stat", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        const uint32_t id = static_cast<uint32_t>(a[0]);
        const float value = std::bit_cast<float>(static_cast<uint32_t>(a[1]));
        // The float is kept beside the integer because the conversion drops the fraction: 2.75
        // written to an ordinary stat reads back as 2 through read_profile_stat, while
        // profile_stat_before still gives 2.75.
        s.profile_written[id] = value;
        // The criminal status values read back as the tier the written value falls in.
        s.profile_stats[id] = layout::criminal::is_status_value(id) ? layout::criminal::raw_for(value)
                                                                    : static_cast<std::int32_t>(value);
    });
    add(commands, "prepare_profile_stat", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        if (a[1] != 0)
            packing("prepare_profile_stat", "not (value, 0)");
        // Only the id is recorded, in call order and with repeats; the stat's value does not
        // change.
        s.profile_prepared.push_back(static_cast<uint32_t>(a[0]));
        r[0] = 1;
    });
    add(commands, "profile_stat_before", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const uint32_t id = static_cast<uint32_t>(a[0]);
        const auto written = s.profile_written.find(id);
        const auto raw = s.profile_stats.find(id);
        // A written float comes first, then the raw integer as a float, then 0. A raw 3 with no
        // write gives 3.0, returned as the bits 0x40400000. After a write this yields the new
        // value, so a caller wanting the old one must ask first.
        const float before = written != s.profile_written.end() ? written->second
                             : raw != s.profile_stats.end()     ? static_cast<float>(raw->second)
                                                                : 0.0f;
        r[0] = std::bit_cast<uint32_t>(before);
    });
    add(commands, "decoy", [](Game::State&, const uint64_t*, uint32_t, uint64_t*) {
        std::fprintf(stderr, "stand-in game: a decoy handler the scan must not take was called\n");
        std::abort();
    });
}

// The argument and result words of a command's slot in its layout header.
bool slot_words(const std::string& name, uint32_t& args, uint32_t& results) {
    // The auto parameter lets one body search tables of different element types, as long as the
    // elements have name, arg_words and result_words.
    auto find = [&](const auto& table) {
        for (const auto& c : table)
            if (name == c.name) {
                args = c.arg_words;
                results = c.result_words;
                return true;
            }
        return false;
    };
    // The chain stops at the first table holding the name, so a name in two tables takes its
    // counts from the earlier one. Without a match, args and results keep the values they came in
    // with.
    return find(commands::kCommands) || find(commands::kHashedCommands) || find(tasks::kCommands) ||
           find(inventory::kCommands) || find(world::kCommands) || find(mod_commands::kHashedCommands);
}

// "task_status takes 3 argument words, not 2", "task_status fills 1 result words, not 0".
[[noreturn]] void wrong_count(const std::string& name, const char* does, uint32_t wanted, const char* what,
                              uint32_t got) {
    std::fprintf(stderr, "stand-in game: %s %s %u %s words, not %u\n", name.c_str(), does, wanted, what, got);
    std::abort();
}

} // namespace

void* function_target(commands::Fn fn) {
    if (fn == commands::Fn::RelationshipGroupKnown)
        return reinterpret_cast<void*>(&relationship_group_known);
    // This call must not come back, because no return value follows it.
    no_simulation(function_name(fn));
}

void register_commands(Game::State& s) {
    s.commands.clear();
    add_core_commands(s.commands);
    add_task_commands(s.commands);
    add_vehicle_commands(s.commands);
    add_inventory_commands(s.commands);
    add_world_commands(s.commands);
    add_mod_commands(s.commands);
    // Runs once the table is complete and covers the core commands too. A command without a slot
    // therefore stops at registration, not at its first call; the decoy alone is excused.
    for (CommandEntry& c : s.commands) {
        c.has_slot = slot_words(c.name, c.arg_words, c.result_words);
        if (!c.has_slot && c.name != "decoy") {
            std::fprintf(stderr, "stand-in game: command %s has no slot\n", c.name.c_str());
            std::abort();
        }
    }
}

extern "C" ORMEL_MSABI void standin_command_entry(commands::CommandCall* call, std::uint64_t key) {
    auto& s = game_state();
    if (key >= s.commands.size()) {
        std::fprintf(stderr, "stand-in game: command handler with unknown key %llu\n",
                     static_cast<unsigned long long>(key));
        std::abort();
    }
    // The counts are compared ahead of enter and fault, so a miscounted call aborts even when a
    // fault would have skipped the simulation.
    const CommandEntry& c = s.commands[key];
    // A handler reads exactly its command's words and fills exactly its results; a
    // different count in the call record is the caller's fault.
    if (c.has_slot && call->arg_count != c.arg_words)
        wrong_count(c.name, "takes", c.arg_words, "argument", call->arg_count);
    if (c.has_slot && call->result_count != c.result_words)
        wrong_count(c.name, "fills", c.result_words, "result", call->result_count);
    s.enter(c.name, std::vector<uint64_t>(call->args, call->args + call->arg_count));
    // A faulted call returns with its result words untouched.
    if (s.fault(c.name) != Fault::None)
        return;
    c.sim(s, call->args, call->arg_count, call->results);
}

uint32_t word32(const char* command, uint64_t word) {
    if (word >> 32)
        packing(command, "a 32-bit argument with bits above it");
    return static_cast<uint32_t>(word);
}

// The check in word32 catches a double passed for a float: 1.0 as a double is 0x3FF0000000000000,
// which has bits in the upper half and aborts.
float word_f32(const char* command, uint64_t word) { return std::bit_cast<float>(word32(command, word)); }

// Two words carry three floats: x is the low half of w[0], y the high half, and z is w[1]. Only
// z's word can be checked for stray upper bits, since the first is full.
Vec word_vec(const char* command, const uint64_t* w) {
    return {std::bit_cast<float>(static_cast<uint32_t>(w[0])), std::bit_cast<float>(static_cast<uint32_t>(w[0] >> 32)),
            word_f32(command, w[1])};
}

} // namespace standin
