// The map and the world in the measured game build: the blip manager and position
// blips, the waypoint, shape-test probes and ground heights, interiors, vehicle
// model labels, the player's wanted level and criminal status, relationship
// groups, ped state and the head bone, and the cameras. Every value is an offset
// from the game image base unless it says it is a field offset within a record.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- Blips -------------------------------------------------------------------------

// Pointer to the game's blip manager.
inline constexpr u64 kBlipManagerPointer = 0x999ABD0;
// (manager, blip id) -> blip object, 0 for none.
inline constexpr u64 kFnBlipOfId = 0xC1A850;
inline constexpr u64 kBlipInfoField = 0xB0; // u64 the blip's info object
inline constexpr u64 kBlipIdField = 0x140;  // u32
// (manager, sprite, address of a slot holding the info) -> blip object; the game
// empties the slot when it takes the info over.
inline constexpr u64 kFnCreateBlip = 0xC1C150;
// (manager or 0, blip object): deletes the blip.
inline constexpr u64 kFnDeleteBlip = 0x1F1400;
// (blip object, game string).
inline constexpr u64 kFnNameBlip = 0xC1B770;
inline constexpr u64 kBlipNameBytes = 120;
// (blip object, colour hash): paints the blip in one of the map's colours.
inline constexpr u64 kFnSetBlipColour = 0xC1BB10;

// The game's allocator: (size) -> memory.
inline constexpr u64 kFnGameAlloc = 0x4F97130;

// Position blip info, a game object of 0x20 bytes.
inline constexpr u64 kPositionBlipInfoBytes = 0x20;
inline constexpr u64 kPositionBlipInfoMethods = 0x66E0090; // method table (an image offset)
inline constexpr u64 kBlipInfoMethodsField = 0x00;         // u64
inline constexpr u64 kBlipInfoTagField = 0x08;             // u16
inline constexpr u16 kPositionBlipInfoTag = 0x0168;
inline constexpr u64 kBlipInfoPositionField = 0x10; // three f32
inline constexpr u64 kBlipInfoTailField = 0x1C;     // u32 = 0
inline constexpr u64 kBlipInfoDestroyMethod = 0x20; // (info, 1)

// Game strings: (address of 16 zeroed bytes, text, 1) fills one; (string) releases it.
inline constexpr u64 kGameStringBytes = 16;
inline constexpr u64 kFnMakeGameString = 0x375E010;
inline constexpr u64 kFnReleaseGameString = 0xC1B950;

// ---- Waypoint ----------------------------------------------------------------------

// Pointer to the game's waypoint object.
inline constexpr u64 kWaypointPointer = 0x74FC268;
// (waypoint, address of four f32 {x, y, z, 0}, value, 0).
inline constexpr u64 kFnSetWaypoint = 0x22E06E0;
inline constexpr u64 kWaypointTargetField = 0x08; // u64, non-zero while set
inline constexpr u64 kWaypointSetField = 0x2E;    // u8, non-zero while set
inline constexpr u64 kWaypointXField = 0x14;      // f32
inline constexpr u64 kWaypointYField = 0x18;      // f32

// ---- Probes and heights ------------------------------------------------------------

// Script commands: (start, end, flags, ignored entity's handle, 0) -> 1 result, the
// probe id; (probe id, address of a zeroed u32 hit flag, addresses of 16-byte hit
// position, normal and entity handle, 0) -> 1 result, the status.
inline constexpr u64 kCmdStartProbe = 0x4462E00;
inline constexpr u64 kCmdProbeResult = 0x445F390;
inline constexpr u32 kProbeStatusReady = 2;
// Probe flags: what a probe stops at.
inline constexpr u32 kProbeMap = 1; // the map's own shapes: ground, buildings, walls
inline constexpr u32 kProbeVehicles = 2;
inline constexpr u32 kProbePeds = 4;
inline constexpr u32 kProbeObjects = 16;
inline constexpr float kProbeMaxMetres = 5000.0f;
// (address of four f32 {x, y, z, 0}, address of a zeroed f32 out, address of 16
// zeroed bytes) -> found.
inline constexpr u64 kFnGroundHeight = 0x19AFE80;
// (x, y) -> f32: the map's height there, as the game answers it (0 where it has none).
inline constexpr u64 kFnHeightAt = 0x4E78810;
// Script command: (point, address of four f32 preset to NaN) -> 1 result.
inline constexpr u64 kCmdScriptGroundZ = 0x4A87930;

// Script command: (entity) -> 1 result, the interior id (0 outside).
inline constexpr u64 kCmdEntityInterior = 0x3E85E00;

// ---- Vehicle models ----------------------------------------------------------------

inline constexpr u64 kModelInfoNameLabelField = 0x118;   // u32
inline constexpr u64 kModelInfoSecondLabelField = 0x11C; // u32

// ---- The player ----------------------------------------------------------------------

// (ped id) -> player record, 0 for none.
inline constexpr u64 kFnPlayerRecordOfId = 0xD01E10;
inline constexpr u64 kPlayerRecordWantedField = 0x5F2C; // i32
inline constexpr u32 kWantedLevelMax = 6;
// (ped, level, 1, 1, 1).
inline constexpr u64 kFnSetWantedLevel = 0x2367480;

// Profile values holding the criminal status, read in this order; the raw values
// 2, 4, 5 and 7 are the tiers 1 to 4, 6 hands over to the next value.
inline constexpr std::array<u32, 4> kCriminalStatusValues = {0x072B3FF4, 0x257E5BAC, 0xD058819F, 0x2FE5AF54};
inline constexpr i32 kCriminalStatusNext = 6;
inline constexpr std::array<i32, 4> kCriminalStatusTiers = {2, 4, 5, 7};

// Script command: (relation, group a, group b).
inline constexpr u64 kCmdSetGroupRelation = 0x4BDB410;
inline constexpr u32 kPlayerGroup = 0x6F0783F5;
inline constexpr u32 kHostileRelation = 5;
// What a group the mod made hostile is set back to once the mod is done with it.
inline constexpr u32 kNeutralRelation = 3;

// ---- Peds ---------------------------------------------------------------------------

// Script commands: (ped) -> 1 result, the life state; (ped, accuracy).
inline constexpr u64 kCmdPedLifeState = 0x4BCCC30;
inline constexpr u64 kCmdSetPedAccuracy = 0x4BD78E0;
inline constexpr u32 kAccuracyMax = 100;

// The head bone: (ped) -> skeleton; (skeleton, bone id, address of an i32 preset
// to -1) -> found.
inline constexpr u64 kFnPedSkeleton = 0x4E258A0;
inline constexpr u64 kFnBoneIndex = 0x746E0;
inline constexpr u32 kHeadBone = 0x34C53E77;
inline constexpr u64 kSkeletonDataField = 0x00;         // u64
inline constexpr u64 kSkeletonBoneCountField = 0x1D4;   // u32
inline constexpr u64 kSkeletonMatrixCountField = 0x1D8; // i32
inline constexpr u32 kSkeletonCountLimit = 0x1001;      // both counts stay below
// Within the data: the bone slots and the local offsets.
inline constexpr u64 kSkeletonSlotsBase = 0x30; // + 96 × matrices + 2 × bone
inline constexpr u64 kSkeletonSlotsPerMatrix = 96;
inline constexpr u64 kSkeletonOffsetsBase = 0x40; // + 48 × (matrices + slot)
inline constexpr u64 kSkeletonOffsetBytes = 48;

// ---- Cameras ---------------------------------------------------------------------------

struct CameraCommands {
    u64 position; // () -> 2 results
    u64 rotation; // (rotation order) -> 2 results
    u64 fov;      // () -> 1 result, f32
};
inline constexpr CameraCommands kGameCamera = {0x3CD2F10, 0x3CD3090, 0x3CD2FD0};
inline constexpr CameraCommands kSecondCamera = {0x3CD1E40, 0x3CD1FC0, 0x3CD1EA0};
inline constexpr u32 kCameraRotationOrder = 2;

} // namespace ormel::game_build
