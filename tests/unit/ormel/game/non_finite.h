// Values the game must never be handed: NaN and both infinities, alone and in each
// coordinate of a point.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"

inline constexpr std::array<float, 3> kNonFinite = {std::numeric_limits<float>::quiet_NaN(),
                                                    std::numeric_limits<float>::infinity(),
                                                    -std::numeric_limits<float>::infinity()};

// Each bad value in x, y and z of an otherwise ordinary point.
inline std::vector<ormel::Vec3> non_finite_points() {
    std::vector<ormel::Vec3> out;
    for (float bad : kNonFinite) {
        out.push_back({bad, 2, 3});
        out.push_back({1, bad, 3});
        out.push_back({1, 2, bad});
    }
    return out;
}

// A result without its value, so that tables of different calls compare errors alone.
template <typename R>
ormel::Status status_of(const R& r) {
    return r.is_ok() ? ormel::Status() : ormel::Status(r.error());
}
