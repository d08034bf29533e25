// Blips, the waypoint, probes, player and ped state and the cameras: the library's
// binding against the stand-in game's own table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/world.h"
#include "standin/game/layout/world.h"

namespace {

namespace gb = ormel::game_build;
namespace sw = standin::layout::world;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingWorld, FunctionOffsets) {
    expect_functions<sw::Fn>(
        {
            {gb::kFnGameAlloc, sw::Fn::GameAlloc},
            {gb::kFnBlipOfId, sw::Fn::BlipOfId},
            {gb::kFnCreateBlip, sw::Fn::CreateBlip},
            {gb::kFnDeleteBlip, sw::Fn::DeleteBlip},
            {gb::kFnNameBlip, sw::Fn::NameBlip},
            {gb::kFnSetBlipColour, sw::Fn::SetBlipColour},
            {gb::kFnMakeGameString, sw::Fn::MakeGameString},
            {gb::kFnReleaseGameString, sw::Fn::ReleaseGameString},
            {gb::kFnSetWaypoint, sw::Fn::SetWaypoint},
            {gb::kFnGroundHeight, sw::Fn::GroundHeight},
            {gb::kFnHeightAt, sw::Fn::HeightAt},
            {gb::kFnPlayerRecordOfId, sw::Fn::PlayerRecordOfId},
            {gb::kFnSetWantedLevel, sw::Fn::SetWantedLevel},
            {gb::kFnPedSkeleton, sw::Fn::PedSkeleton},
            {gb::kFnBoneIndex, sw::Fn::BoneIndex},
        },
        sw::kFunctions);
}

TEST(BindingWorld, CommandsAtFixedOffsets) {
    expect_slots<sw::Cmd>(
        {
            {gb::kCmdStartProbe, sw::Cmd::StartProbe},
            {gb::kCmdProbeResult, sw::Cmd::ProbeResult},
            {gb::kCmdScriptGroundZ, sw::Cmd::ScriptGroundZ},
            {gb::kCmdEntityInterior, sw::Cmd::EntityInterior},
            {gb::kCmdSetGroupRelation, sw::Cmd::SetGroupRelation},
            {gb::kCmdPedLifeState, sw::Cmd::PedLifeState},
            {gb::kCmdSetPedAccuracy, sw::Cmd::SetPedAccuracy},
            {gb::kGameCamera.position, sw::Cmd::CameraPosition},
            {gb::kGameCamera.rotation, sw::Cmd::CameraRotation},
            {gb::kGameCamera.fov, sw::Cmd::CameraFov},
            {gb::kSecondCamera.position, sw::Cmd::SecondCameraPosition},
            {gb::kSecondCamera.rotation, sw::Cmd::SecondCameraRotation},
            {gb::kSecondCamera.fov, sw::Cmd::SecondCameraFov},
        },
        sw::kCommands);
}

TEST(BindingWorld, DataOffsets) {
    expect_slots<sw::Data>(
        {
            {gb::kBlipManagerPointer, sw::Data::BlipManager},
            {gb::kPositionBlipInfoMethods, sw::Data::PositionBlipInfoMethods},
            {gb::kWaypointPointer, sw::Data::Waypoint},
        },
        sw::kData);
}

TEST(BindingWorld, RecordLayouts) {
    EXPECT_EQ(gb::kBlipInfoField, offsetof(sw::BlipObject, info));
    EXPECT_EQ(gb::kBlipIdField, offsetof(sw::BlipObject, id));
    EXPECT_EQ(gb::kPositionBlipInfoBytes, sizeof(sw::PositionBlipInfo));
    EXPECT_EQ(gb::kBlipInfoMethodsField, offsetof(sw::PositionBlipInfo, methods));
    EXPECT_EQ(gb::kBlipInfoTagField, offsetof(sw::PositionBlipInfo, tag));
    EXPECT_EQ(gb::kPositionBlipInfoTag, sw::kPositionBlipTag);
    EXPECT_EQ(gb::kBlipInfoPositionField, offsetof(sw::PositionBlipInfo, position));
    EXPECT_EQ(gb::kBlipInfoTailField, offsetof(sw::PositionBlipInfo, tail));
    EXPECT_EQ(gb::kBlipInfoDestroyMethod, sw::kDestroySlot);
    EXPECT_EQ(gb::kGameStringBytes, sizeof(sw::GameString));
    EXPECT_EQ(gb::kWaypointTargetField, offsetof(sw::Waypoint, target));
    EXPECT_EQ(gb::kWaypointSetField, offsetof(sw::Waypoint, set));
    EXPECT_EQ(gb::kWaypointXField, offsetof(sw::Waypoint, x));
    EXPECT_EQ(gb::kWaypointYField, offsetof(sw::Waypoint, y));
    EXPECT_EQ(gb::kProbeStatusReady, sw::kProbeReady);
    EXPECT_EQ(gb::kProbeMap, sw::kProbeMap);
    EXPECT_EQ(gb::kProbeVehicles, sw::kProbeVehicles);
    EXPECT_EQ(gb::kProbePeds, sw::kProbePeds);
    EXPECT_EQ(gb::kProbeObjects, sw::kProbeObjects);
    EXPECT_EQ(gb::kModelInfoNameLabelField, sw::kModelNameLabel);
    EXPECT_EQ(gb::kModelInfoSecondLabelField, sw::kModelSecondLabel);
    EXPECT_EQ(gb::kPlayerRecordWantedField, offsetof(sw::PlayerRecord, wanted));
    EXPECT_EQ(gb::kHeadBone, sw::kHeadBoneId);
    EXPECT_EQ(gb::kSkeletonDataField, offsetof(sw::Skeleton, data));
    EXPECT_EQ(gb::kSkeletonBoneCountField, offsetof(sw::Skeleton, bones));
    EXPECT_EQ(gb::kSkeletonMatrixCountField, offsetof(sw::Skeleton, matrices));
    EXPECT_EQ(gb::kSkeletonSlotsBase, sw::kSlotsBase);
    EXPECT_EQ(gb::kSkeletonSlotsPerMatrix, sw::kSlotsPerMatrix);
    EXPECT_EQ(gb::kSkeletonOffsetsBase, sw::kOffsetsBase);
    EXPECT_EQ(gb::kSkeletonOffsetBytes, sw::kOffsetBytes);
}

} // namespace
