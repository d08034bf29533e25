// The height a crew ped or a vehicle is put at: the ground under a point, found the
// first of three ways that answers.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr float kAboveGroundM = 0.4f;

// The game's ground height under (x, y, z + 40), else a probe from 60 m above to 60 m
// below that hits, else the game's water height at (x, y) when it is a finite non-zero
// number, each 0.4 m up; else z.
float ground_z_at(float x, float y, float z);

} // namespace ormel
