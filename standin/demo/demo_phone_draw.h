// The demo's phone step: a frame of the phone app's page on the game's 3D phone.
#pragma once

#include "standin/game/game.h"

namespace standin {

// Answers true when the frame showed on the phone as it should.
bool demo_phone_draw(Game& world);

} // namespace standin
