// The player's ped, read from the game's player slot on every use.
#pragma once

#include <optional>

#include "ormel/game/entities/entity.h"

namespace ormel {

// None while the slot is empty or does not hold a live ped.
std::optional<Ped> player_ped();

} // namespace ormel
