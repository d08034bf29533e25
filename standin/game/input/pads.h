// What the stand-in game keeps for its pads and player controls. Shared by the
// stand-in's own files only.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/layout/pads.h"

namespace standin {

struct PadsState {
    std::uint64_t controls = 0; // the player's controls object in the heap
};

void init_pads(Game::State& s);

// The code of a routine the library checks: its head, then a call of the simulation
// and the return that undoes what the head did to the stack.
std::vector<std::uint8_t> pad_routine_code(const layout::pads::Routine& routine);

// Writes the import directory (GameInput among other libraries) when the options ask
// for it; answers its RVA and size, or 0 and 0.
struct DirectoryEntry {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};
DirectoryEntry write_import_directory(Game::State& s);

} // namespace standin
