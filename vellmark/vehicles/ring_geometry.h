// The little geometry every placement search of the gang vehicles shares: points on a
// ring around a centre in the game's heading convention (heading h points along
// (-sin h, cos h)), computed with the mod's own sine. Distances are math::distance and
// math::distance_2d.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/engine/engine_types.h"
#include "vellmark/core/fast_sin.h"

namespace ormel {

// A ring of the searches: 16 headings i * 2pi / 16 per radius; a radius of 0 is the
// centre alone.
inline constexpr u32 kRingHeadings = 16;

inline float fast_cos(float a) { return fast_sin(a + kPi / 2); }

// The heading of step i of n around the circle.
inline float ring_heading(u32 i, u32 n) { return static_cast<float>(i) * (2 * kPi / static_cast<float>(n)); }

// The point at distance r and heading a from (x, y); z is the centre's.
inline Vec3 ring_point(const Vec3& centre, float r, float a) {
    return {centre.x - fast_sin(a) * r, centre.y + fast_cos(a) * r, centre.z};
}

inline float abs_f(float v) { return v < 0 ? -v : v; }

// The larger of two heights; a height that is not a number gives way to the other.
inline float higher_of(float a, float b) {
    if (a != a)
        return b;
    if (b != b)
        return a;
    return a > b ? a : b;
}

} // namespace ormel
