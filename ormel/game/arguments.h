// Argument checks every game operation makes before it touches the game.
#pragma once

#include "ormel-rt/engine_math.h"
#include "ormel-rt/engine_types.h"

namespace ormel {

inline bool finite(const Vec3& v) { return math::finite(v.x) && math::finite(v.y) && math::finite(v.z); }

// Brings an angle into (-pi, pi]: the remainder of h / 2pi with the sign of h,
// then one turn added or taken away. -pi itself becomes pi.
inline float normalize_heading(float h) {
    float r = static_cast<float>(math::fmod(h, math::kTwoPi));
    if (r <= -math::kPi)
        r += math::kTwoPi;
    else if (r > math::kPi)
        r -= math::kTwoPi;
    return r;
}

} // namespace ormel
