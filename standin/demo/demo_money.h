// Demo step of the mod's money.
#pragma once

#include "standin/game/game.h"

namespace standin {

// The boss pays more than the wallet gives in one take, then asks for more than he has;
// answers whether both went as shown.
bool demo_money(Game& world, const EntityRef& player);

} // namespace standin
