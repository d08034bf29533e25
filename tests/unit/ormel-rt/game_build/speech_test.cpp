// The frame record, cutscenes, the game lock, subtitle take-down, the player stop and
// the scene's view: the library's binding against the stand-in game's own table,
// entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/speech.h"
#include "standin/game/layout/speech.h"

namespace {

namespace gb = ormel::game_build;
namespace sp = standin::layout::speech;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingSpeech, FunctionOffsets) {
    expect_functions<sp::Fn>(
        {
            {gb::kFnGameFrameRecord, sp::Fn::FrameRecord},
            {gb::kFnTakeGameLock, sp::Fn::TakeGameLock},
            {gb::kFnReleaseGameLock, sp::Fn::ReleaseGameLock},
            {gb::kFnTakeDownSubtitle, sp::Fn::TakeDownSubtitle},
            {gb::kFnStopPlayer, sp::Fn::StopPlayer},
        },
        sp::kFunctions);
}

TEST(BindingSpeech, DataOffsets) {
    expect_slots<sp::Data>(
        {
            {gb::kCutsceneObjectPointers[0], sp::Data::CutsceneA},
            {gb::kCutsceneObjectPointers[1], sp::Data::CutsceneB},
            {gb::kCutsceneObjectPointers[2], sp::Data::CutsceneC},
            {gb::kCutsceneListPointer, sp::Data::CutsceneList},
            {gb::kGameLockObject, sp::Data::GameLock},
        },
        sp::kData);
}

TEST(BindingSpeech, RecordLayouts) {
    EXPECT_EQ(gb::kGameFrameRecordBytes, sizeof(sp::FrameRecord));
    EXPECT_EQ(gb::kGameFrameValueField, offsetof(sp::FrameRecord, frame));
    EXPECT_EQ(gb::kCutsceneIdleField, offsetof(sp::CutsceneObject, idle));
    EXPECT_EQ(gb::kCutsceneStateField, offsetof(sp::CutsceneObject, state));
    EXPECT_EQ(gb::kCutsceneStateOff, sp::kCutsceneNone);
    EXPECT_EQ(gb::kCutsceneGroupCountField, offsetof(sp::CutsceneList, groups_count));
    EXPECT_EQ(gb::kCutsceneGroupsField, offsetof(sp::CutsceneList, groups));
    EXPECT_EQ(gb::kCutsceneGroupsMax, sp::kCutsceneGroupLimit);
    EXPECT_EQ(gb::kCutsceneGroupBytes, sizeof(sp::CutsceneGroup));
    EXPECT_EQ(gb::kCutsceneGroupFlagBytes, offsetof(sp::CutsceneGroup, entries));
    EXPECT_EQ(gb::kCutsceneEntriesPerGroup, std::size(sp::CutsceneGroup{}.entries));
    EXPECT_EQ(gb::kCutsceneEntryBytes, sizeof(sp::CutsceneEntry));
    EXPECT_EQ(gb::kCutsceneEntryIdField, offsetof(sp::CutsceneEntry, id));
    EXPECT_EQ(gb::kCutsceneEntryObjectField, offsetof(sp::CutsceneEntry, object));
    EXPECT_EQ(gb::kCutsceneSubObjectField, offsetof(sp::CutscenePlayer, sub));
    EXPECT_EQ(gb::kCutsceneSubFlagField, offsetof(sp::CutsceneSub, flags));
    EXPECT_EQ(gb::kCutsceneSubFlagMask, sp::kPlayingFlags);
    EXPECT_EQ(gb::kCutsceneKindField, offsetof(sp::CutscenePlayer, kind));
    ASSERT_EQ(gb::kCutsceneKinds.size(), std::size(sp::kPlayingKinds));
    for (ormel::usize i = 0; i < gb::kCutsceneKinds.size(); ++i)
        EXPECT_EQ(gb::kCutsceneKinds[i], sp::kPlayingKinds[i]);
    EXPECT_EQ(gb::kSceneViewField, sp::kSceneViewAt);
    EXPECT_EQ(gb::kViewDescriptorField, sp::kViewDescriptorAt);
}

} // namespace
