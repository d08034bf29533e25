// The stand-in game's clock and its frozen bit.
#pragma once

#include <cstdint>

#include "standin/game/game.h"

namespace standin {

struct ModTickGameState {
    std::uint64_t clock_ms = 0;                          // play time not yet a game minute
    std::map<std::uint64_t, std::uint32_t> blip_colours; // by blip object
};

void init_mod_tick(Game::State& s);
void step_mod_tick(Game::State& s, std::uint64_t ms);

} // namespace standin
