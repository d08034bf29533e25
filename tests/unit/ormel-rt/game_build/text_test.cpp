// On-screen text and labels: the library's binding against the stand-in game's own
// table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/text.h"
#include "standin/game/layout/text.h"

namespace {

namespace gb = ormel::game_build;
namespace st = standin::layout::text;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingText, FunctionOffsets) {
    expect_functions<st::Fn>(
        {
            {gb::kFnTextLabel, st::Fn::TextLabel},
            {gb::kFnShowNotification, st::Fn::ShowNotification},
            {gb::kFnShowHelpText, st::Fn::ShowHelpText},
            {gb::kFnClearHelpText, st::Fn::ClearHelpText},
            {gb::kFnFillMessage, st::Fn::FillMessage},
            {gb::kFnShowSubtitle, st::Fn::ShowSubtitle},
        },
        st::kFunctions);
}

TEST(BindingText, DataOffsets) {
    expect_slots<st::Data>({{gb::kFeedPointer, st::Data::Feed}, {gb::kSubtitlePointer, st::Data::Subtitles}}, st::kData);
}

TEST(BindingText, RecordLayouts) {
    EXPECT_EQ(gb::kMessageRecordBytes, sizeof(st::MessageRecord));
    EXPECT_EQ(gb::kMessageKind, st::kMessageKind);
    EXPECT_EQ(gb::kHelpTextClearWhich, st::kHelpTextClearWhich);
    EXPECT_EQ(gb::kMessageStyle, st::kMessageStyle);
    EXPECT_EQ(gb::kMessageField3C, offsetof(st::MessageRecord, field_3c));
    EXPECT_EQ(gb::kMessageField4C, offsetof(st::MessageRecord, field_4c));
}

} // namespace
