// The passenger seats of a vehicle the mod may use for the boss's people.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// The passenger seats (0 when unreadable), capped where the game keeps the rear seats of
// a small vehicle to itself: at 3 with six doors or more, else at 1.
u32 usable_seat_count(const Vehicle& vehicle);

} // namespace ormel
