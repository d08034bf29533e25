// The little float arithmetic the game access layer needs, without a C runtime:
// the x87 and SSE instructions do the work in both builds.
#pragma once

#include <bit>

#include "ormel-rt/base.h"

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

// Angle of (x, y) in (-pi, pi].
inline double atan2(double y, double x) {
    double r;
    asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

inline void sincos(double a, double& s, double& c) {
    asm("fsincos" : "=t"(c), "=u"(s) : "0"(a));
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

} // namespace ormel::math
