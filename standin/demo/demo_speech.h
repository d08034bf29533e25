// The demo's speech step: a line said over a ped's head, then the same line as a
// subtitle with bubbles off.
#pragma once

#include <functional>

#include "standin/game/game.h"

namespace standin {

// `frame` runs one 16 ms frame of the game and the framework. True when the speech
// movie drew the bubble and then the subtitle.
bool demo_speech(Game& world, const std::function<void()>& frame);

} // namespace standin
