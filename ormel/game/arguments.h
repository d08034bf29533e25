// Argument checks every game operation makes before it touches the game.
#pragma once

#include "ormel-rt/engine_math.h"
#include "ormel-rt/engine_types.h"

namespace ormel {

inline bool finite(const Vec3& v) { return math::finite(v.x) && math::finite(v.y) && math::finite(v.z); }

} // namespace ormel
