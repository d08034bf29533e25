// What the stand-in game keeps for the commands the mod finds by hash. Shared by the
// stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "standin/game/commands/commands.h"
#include "standin/game/game.h"

namespace standin {

struct ModCommandsState {
    std::optional<std::uint32_t> partner; // entity id of the other playable character
    std::map<std::uint32_t, bool> frozen; // by entity id
    std::map<std::uint32_t, std::uint32_t> door_locks;
    std::set<std::uint32_t> in_combat;               // fighting anyone asked about
    std::map<std::uint32_t, std::uint32_t> fighting; // fighting only that entity id
    std::set<std::uint32_t> held_to_orders;          // the first behaviour switch on
    std::set<std::uint32_t> animals;
};

void add_mod_commands(std::vector<CommandEntry>& commands);

} // namespace standin
