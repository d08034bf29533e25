// The stand-in game's own description of the map and the world in the game build it
// plays: the blip manager and position blips, game strings, the waypoint, probes and
// ground heights, interiors, vehicle model labels, the player's wanted level,
// relationship groups, ped state and the head bone, and the cameras. Written
// independently of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::world {

enum class Fn : std::uint16_t {
    // Blips and the waypoint.
    GameAlloc,
    BlipOfId,
    CreateBlip,
    DeleteBlip,
    NameBlip,
    SetBlipColour,
    MakeGameString,
    ReleaseGameString,
    SetWaypoint,
    // Heights, the player, the head bone.
    GroundHeight,
    HeightAt,
    PlayerRecordOfId,
    SetWantedLevel,
    PedSkeleton,
    BoneIndex,
    // Stand-in only: the destroy method of a position blip info, and of the infos of
    // the game's own blips.
    DestroyBlipInfo,
    DestroyOtherBlipInfo,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::GameAlloc, 0x04F97130, "game_alloc", false},
    {Fn::BlipOfId, 0x00C1A850, "blip_of_id", false},
    {Fn::CreateBlip, 0x00C1C150, "create_blip", false},
    {Fn::DeleteBlip, 0x001F1400, "delete_blip", false},
    {Fn::NameBlip, 0x00C1B770, "name_blip", false},
    {Fn::SetBlipColour, 0x00C1BB10, "set_blip_colour", false},
    {Fn::MakeGameString, 0x0375E010, "make_game_string", false},
    {Fn::ReleaseGameString, 0x00C1B950, "release_game_string", false},
    {Fn::SetWaypoint, 0x022E06E0, "set_waypoint", false},
    {Fn::GroundHeight, 0x019AFE80, "ground_height", false},
    {Fn::HeightAt, 0x04E78810, "height_at", false},
    {Fn::PlayerRecordOfId, 0x00D01E10, "player_record_of_id", false},
    {Fn::SetWantedLevel, 0x02367480, "set_wanted_level", false},
    {Fn::PedSkeleton, 0x04E258A0, "ped_skeleton", false},
    {Fn::BoneIndex, 0x000746E0, "bone_index", false},
    {Fn::DestroyBlipInfo, 0x05F00200, "destroy_blip_info", true},
    {Fn::DestroyOtherBlipInfo, 0x05F00240, "destroy_other_blip_info", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Script commands at fixed offsets.
enum class Cmd : std::uint16_t {
    StartProbe,
    ProbeResult,
    ScriptGroundZ,
    EntityInterior,
    SetGroupRelation,
    PedLifeState,
    SetPedAccuracy,
    CameraPosition,
    CameraRotation,
    CameraFov,
    SecondCameraPosition,
    SecondCameraRotation,
    SecondCameraFov,
    Count
};

using CommandSlot = CommandSlotOf<Cmd>;

inline constexpr CommandSlot kCommands[] = {
    {Cmd::StartProbe, 0x04462E00, "start_probe", 8, 1},
    {Cmd::ProbeResult, 0x0445F390, "probe_result", 6, 1},
    {Cmd::ScriptGroundZ, 0x04A87930, "script_ground_z", 3, 1},
    {Cmd::EntityInterior, 0x03E85E00, "entity_interior", 2, 1},
    {Cmd::SetGroupRelation, 0x04BDB410, "set_group_relation", 3, 0},
    {Cmd::PedLifeState, 0x04BCCC30, "ped_life_state", 2, 1},
    {Cmd::SetPedAccuracy, 0x04BD78E0, "set_ped_accuracy", 3, 0},
    {Cmd::CameraPosition, 0x03CD2F10, "camera_position", 0, 2},
    {Cmd::CameraRotation, 0x03CD3090, "camera_rotation", 1, 2},
    {Cmd::CameraFov, 0x03CD2FD0, "camera_fov", 0, 1},
    {Cmd::SecondCameraPosition, 0x03CD1E40, "second_camera_position", 0, 2},
    {Cmd::SecondCameraRotation, 0x03CD1FC0, "second_camera_rotation", 1, 2},
    {Cmd::SecondCameraFov, 0x03CD1EA0, "second_camera_fov", 0, 1},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { BlipManager, PositionBlipInfoMethods, Waypoint, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::BlipManager, 0x0999ABD0, 8},
    {Data::PositionBlipInfoMethods, 0x066E0090, 0x40},
    {Data::Waypoint, 0x074FC268, 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// Blips.
struct BlipObject {
    std::uint8_t unknown_000[0xB0];
    std::uint64_t info;
    std::uint8_t unknown_0b8[0x88];
    std::uint32_t id;
    std::uint32_t unknown_144;
};
static_assert(offsetof(BlipObject, info) == 0xB0 && offsetof(BlipObject, id) == 0x140);

struct PositionBlipInfo {
    std::uint64_t methods;
    std::uint16_t tag;
    std::uint8_t unknown_0a[6];
    float position[3];
    std::uint32_t tail;
};
static_assert(sizeof(PositionBlipInfo) == 0x20 && offsetof(PositionBlipInfo, tag) == 0x08);
static_assert(offsetof(PositionBlipInfo, position) == 0x10 && offsetof(PositionBlipInfo, tail) == 0x1C);
inline constexpr std::uint16_t kPositionBlipTag = 0x0168;
inline constexpr std::uint32_t kDestroySlot = 0x20;

// A game string: the stand-in keeps its token and a copy of the text.
struct GameString {
    std::uint64_t token;
    std::uint64_t text;
};
static_assert(sizeof(GameString) == 16);

struct Waypoint {
    std::uint64_t unknown_00;
    std::uint64_t target;
    std::uint32_t unknown_10;
    float x;
    float y;
    std::uint8_t unknown_1c[0x12];
    std::uint8_t set;
    std::uint8_t unknown_2f;
};
static_assert(offsetof(Waypoint, target) == 0x08 && offsetof(Waypoint, x) == 0x14);
static_assert(offsetof(Waypoint, y) == 0x18 && offsetof(Waypoint, set) == 0x2E);

inline constexpr std::uint32_t kProbeReady = 2;
// What a probe's flags ask it to stop at.
inline constexpr std::uint32_t kProbeMap = 1;
inline constexpr std::uint32_t kProbeVehicles = 2;
inline constexpr std::uint32_t kProbePeds = 4;
inline constexpr std::uint32_t kProbeObjects = 16;

// A vehicle model info's two label hashes (u32 each).
inline constexpr std::uint32_t kModelNameLabel = 0x118;
inline constexpr std::uint32_t kModelSecondLabel = 0x11C;

struct PlayerRecord {
    std::uint8_t unknown_0000[0x5F2C];
    std::int32_t wanted;
};
static_assert(offsetof(PlayerRecord, wanted) == 0x5F2C);

struct Skeleton {
    std::uint64_t data;
    std::uint8_t unknown_008[0x1CC];
    std::uint32_t bones;
    std::int32_t matrices;
};
static_assert(offsetof(Skeleton, bones) == 0x1D4 && offsetof(Skeleton, matrices) == 0x1D8);
inline constexpr std::uint32_t kHeadBoneId = 0x34C53E77;
inline constexpr std::uint32_t kSlotsBase = 0x30; // + 96 × matrices + 2 × bone
inline constexpr std::uint32_t kSlotsPerMatrix = 96;
inline constexpr std::uint32_t kOffsetsBase = 0x40; // + 48 × (matrices + slot)
inline constexpr std::uint32_t kOffsetBytes = 48;

} // namespace standin::layout::world
