// The stand-in game's crew parachute functions: the code placed at their offsets.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/game/layout/parachutes.h"

namespace standin {

// The routine's head, then a jump to its simulation that keeps every argument register.
std::vector<std::uint8_t> parachute_routine_code(const layout::parachutes::Routine& r);

} // namespace standin
