/*
 * Reads the pose of either game camera by running one command each for position, rotation and
 * field of view, with the command offsets taken from that camera's table. Nothing is cached, so
 * each call asks the game again.
 */
#include "ormel/game/world/cameras.h"

#include "ormel-rt/engine/command.h"
#include "ormel-rt/game_build/world.h"

namespace ormel {

namespace gb = game_build;

namespace {

CameraPose pose_of(const gb::CameraCommands& c) {
    CameraPose p;
    p.position = call_command_at(c.position, CommandArgs(), 2).vec3_at(0);
    p.rotation = camera_rotation(c.rotation);
    p.fov = call_command_at(c.fov, CommandArgs(), 1).f32_at(0);
    return p;
}

} // namespace

Vec3 camera_rotation(u64 command_offset) {
    CommandArgs args;
    // Both cameras are read with this same order, so their angles can be compared directly.
    args.push_u32(gb::kCameraRotationOrder);
    return call_command_at(command_offset, args, 2).vec3_at(0);
}

CameraPose camera_pose() { return pose_of(gb::kGameCamera); }
CameraPose camera_pose_alt() { return pose_of(gb::kSecondCamera); }

} // namespace ormel
