// The little float arithmetic the game access layer needs, without a C runtime:
// the x87 and SSE instructions do the work in both builds.
#pragma once

#include <bit>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel::math {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.2831855f;

// NaN and both infinities have every exponent bit set.
inline bool finite(float v) { return (std::bit_cast<u32>(v) << 1) < 0xFF000000u; }

inline float sqrt(float v) {
    float r;
    asm("sqrtss %1, %0" : "=x"(r) : "x"(v));
    return r;
}

inline double sqrt(double v) {
    double r;
    asm("sqrtsd %1, %0" : "=x"(r) : "x"(v));
    return r;
}

// Distances between two world points in metres: the square (for comparing with a squared
// range without the root), in 3D and over the ground (x and y).
inline float distance_sq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline float distance(const Vec3& a, const Vec3& b) { return sqrt(distance_sq(a, b)); }
inline float distance_2d(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return sqrt(dx * dx + dy * dy);
}

// Angle of (x, y) in (-pi, pi].
inline double atan2(double y, double x) {
    double r;
    asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// Remainder of x / y with the sign of x, exact (fprem repeats until it is complete).
inline double fmod(double x, double y) {
    double r;
    asm("1: fprem\n\t"
        "fnstsw %%ax\n\t"
        "testb $4, %%ah\n\t"
        "jnz 1b"
        : "=t"(r)
        : "0"(x), "u"(y)
        : "ax", "cc");
    return r;
}

// Brings an angle into (-pi, pi]: the remainder of h / 2pi with the sign of h,
// then one turn added or taken away. -pi itself becomes pi.
inline float reduce_angle(float h) {
    float r = static_cast<float>(fmod(h, kTwoPi));
    if (r <= -kPi)
        r += kTwoPi;
    else if (r > kPi)
        r -= kTwoPi;
    return r;
}

// Sine and cosine of an angle of any finite size. fsincos gives up from 2^63 on
// (it leaves its operand as it was), so the angle is reduced first.
inline void sincos(float angle, double& s, double& c) {
    const double a = reduce_angle(angle);
    asm("fsincos" : "=t"(c), "=u"(s) : "0"(a));
}

} // namespace ormel::math
