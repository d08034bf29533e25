/*
 * Turns three camera angles into direction rows, computing in double and narrowing to float at the
 * end.
 */
#include "ormel/game/world/rotation.h"

#include "ormel-rt/engine/engine_math.h"

namespace ormel {

std::array<Vec3, 3> rotation_matrix(const Vec3& angles) {
    double sa, ca, sb, cb, sc, cc;
    math::sincos(angles.x, sa, ca);
    math::sincos(angles.y, sb, cb);
    math::sincos(angles.z, sc, cc);
    auto v = [](double x, double y, double z) {
        return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    };
    // All angles 0 give the identity; a quarter turn in z alone makes forward (-1, 0, 0).
    return {v(cc * cb - sa * sc * sb, sc * cb + cc * sa * sb, -ca * sb), v(-sc * ca, ca * cc, sa),
            v(sa * sc * cb + cc * sb, -cc * sa * cb + sc * sb, ca * cb)};
}

} // namespace ormel
