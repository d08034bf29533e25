// The mod's sine: a rational approximation that needs no C runtime, used by every
// placement around the boss. The cosine of a is fast_sin(a + pi / 2).
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr float kPi = 3.14159265f;

constexpr float fast_sin(float x) {
    // Brought into [-pi, pi] first; an angle still outside after 64 turns is no angle.
    for (int i = 0; i < 64 && x > kPi; ++i)
        x -= 2 * kPi;
    for (int i = 0; i < 64 && x < -kPi; ++i)
        x += 2 * kPi;
    if (!(x >= -kPi && x <= kPi))
        return 0.0f;
    const float a = x < 0 ? -x : x;
    const float u = (kPi - a) * a;
    const float r = 16 * u / (49.348026f - 4 * u);
    return x < 0 ? -r : r;
}

} // namespace ormel
