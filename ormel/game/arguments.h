// Argument checks every game operation makes before it touches the game.
#pragma once

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"

namespace ormel {

inline bool finite(const Vec3& v) { return math::finite(v.x) && math::finite(v.y) && math::finite(v.z); }

inline Error positions_not_finite() { return Error::invalid_argument("positions must be finite"); }
inline Error speed_not_finite() { return Error::invalid_argument("speed must be finite"); }

} // namespace ormel
