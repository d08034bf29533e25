// The stand-in game's script commands: one registry that every handler reaches by
// its key, where every call's argument count and result count are checked against
// the command's slot, and the argument words as the commands take them. Shared by
// the stand-in's own files only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "standin/game/game.h"
#include "standin/game/layout/all.h"

namespace standin {

// A script command's simulation: the argument words, the result words.
using CommandSim =
    std::function<void(Game::State&, const std::uint64_t* args, std::uint32_t count, std::uint64_t* results)>;

struct CommandEntry {
    std::string name;
    CommandSim sim;
    // From the command's slot; a decoy the scan must not take has none.
    bool has_slot = false;
    std::uint32_t arg_words = 0;
    std::uint32_t result_words = 0;
};

// Every area's commands, by dispatch key.
void register_commands(Game::State& s);
extern "C" ORMEL_MSABI void standin_command_entry(commands::CommandCall* call, std::uint64_t key);

// Argument words as the commands take them: a 32-bit value with bits above it, or a
// float whose word is not one, is the caller's packing fault.
std::uint32_t word32(const char* command, std::uint64_t word);
float word_f32(const char* command, std::uint64_t word);
Vec word_vec(const char* command, const std::uint64_t* words);

} // namespace standin
