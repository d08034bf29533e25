// The rotation matrix of a camera's three angles.
#pragma once

#include <array>

#include "ormel-rt/engine/engine_types.h"

namespace ormel {

// Rows: right, forward and up of a camera with angles (x, y, z) in radians.
std::array<Vec3, 3> rotation_matrix(const Vec3& angles);

} // namespace ormel
