// The game's cameras: where they are, how they are turned and how wide they see.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

struct CameraPose {
    Vec3 position;
    Vec3 rotation; // angles in rotation order 2
    float fov = 0;

    bool operator==(const CameraPose&) const = default;
};

// The rotation command at the given offset, asked for rotation order 2.
Vec3 camera_rotation(u64 command_offset);
CameraPose camera_pose();
// The second camera.
CameraPose camera_pose_alt();

} // namespace ormel
