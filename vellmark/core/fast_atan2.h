// The mod's heading from one point toward another: an arctangent approximation that needs
// no C runtime, in the game's convention (heading h points along (-sin h, cos h)).
#pragma once

#include "ormel-rt/base.h"
#include "vellmark/core/fast_sin.h"

namespace ormel {

constexpr float fast_atan2(float from_x, float from_y, float to_x, float to_y) {
    const float dx = to_x - from_x;
    const float dy = to_y - from_y;
    const float ax = dx < 0 ? -dx : dx;
    const float ay = dy < 0 ? -dy : dy;
    // No direction, or no number: heading 0.
    if (!(ax >= 1e-6f || ay >= 1e-6f) || ax != ax || ay != ay)
        return 0.0f;
    const float t = (ax < ay ? ax : ay) / (ax < ay ? ay : ax);
    const float t2 = t * t;
    const float g = t + t * t2 * (-0.32762277f + t2 * (0.15931422f - 0.046496473f * t2));
    const float e = ay >= ax ? g : kPi / 2 - g;
    const float h = dy < 0 ? kPi - e : e;
    return dx > 0 ? -h : h;
}

} // namespace ormel
