// Drawing into the phone: the library's binding against the stand-in game's own table,
// entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/phone_draw.h"
#include "standin/game/layout/phone_draw.h"

namespace {

namespace gb = ormel::game_build;
namespace sp = standin::layout::phone_draw;
using binding_test::expect_functions;
using binding_test::expect_slots;
using ormel::u64;

TEST(BindingPhoneDraw, FunctionOffsets) {
    expect_functions<sp::Fn>(
        {
            {gb::kFnDrawMovieA, sp::Fn::DrawMovieA},
            {gb::kFnDrawMovieB, sp::Fn::DrawMovieB},
            {gb::kFnInitImageDescription, sp::Fn::InitImageDescription},
            {gb::kFnCreateImage, sp::Fn::CreateImage},
            {gb::kFnMapImage, sp::Fn::MapImage},
            {gb::kFnUnmapImage, sp::Fn::UnmapImage},
            {gb::kFnSetResourceState, sp::Fn::SetResourceState},
            {gb::kFnCopyImage, sp::Fn::CopyImage},
        },
        sp::kFunctions);
    EXPECT_EQ(gb::kImageReleaseSlot, sp::kImageReleaseEntry);
}

TEST(BindingPhoneDraw, DataOffsets) {
    expect_slots<sp::Data>(
        {
            {gb::kDrawEntryA, sp::Data::DrawEntryA},
            {gb::kDrawEntryB, sp::Data::DrawEntryB},
            {gb::kGameTlsIndex, sp::Data::TlsIndex},
            {gb::kResourceStateSlots, sp::Data::StateSlots},
        },
        sp::kData);
    EXPECT_EQ(gb::kTlsCallSite, sp::kTlsCallSite);
    EXPECT_EQ(gb::kCallOpcode, sp::kCall);
    // The displacement follows the single opcode byte, so a call at 0x1000 keeps it at 0x1001.
    EXPECT_EQ(gb::kTlsCallDisplacement, sp::kTlsCallSite + 1);
    // The displacement is relative to the instruction after the call, so the library needs this
    // offset to work out the call's destination.
    EXPECT_EQ(gb::kTlsCallNext, sp::kTlsCallSite + sp::kTlsCallLength);
    EXPECT_EQ(gb::kTlsIndexLimit, sp::kTlsSlots);
}

TEST(BindingPhoneDraw, RecordLayouts) {
    // The two draw commands have layouts of their own, and each has its own offset for the target
    // record; one cannot stand for the other.
    EXPECT_EQ(gb::kDrawCommandATargetRecordField, offsetof(sp::DrawCommandA, target_record));
    EXPECT_EQ(gb::kDrawCommandASkipField, offsetof(sp::DrawCommandA, skip));
    EXPECT_EQ(gb::kDrawCommandBKindField, offsetof(sp::DrawCommandB, kind));
    EXPECT_EQ(gb::kDrawCommandBMovieKind, sp::kMovieDraw);
    EXPECT_EQ(gb::kDrawCommandBTargetRecordField, offsetof(sp::DrawCommandB, target_record));
    EXPECT_EQ(gb::kTargetRecordTargetField, offsetof(sp::TargetRecord, target));

    EXPECT_EQ(gb::kImageStateSlotField, offsetof(sp::Image, state_slot));
    EXPECT_EQ(gb::kImageWidthField, offsetof(sp::Image, width));
    EXPECT_EQ(gb::kImageHeightField, offsetof(sp::Image, height));
    EXPECT_EQ(gb::kImageFormatField, offsetof(sp::Image, format));
    EXPECT_EQ(gb::kPhoneTargetWidth, sp::kPhoneWidth);
    EXPECT_EQ(gb::kPhoneTargetHeightTall, sp::kPhoneHeight);
    EXPECT_EQ(gb::kPhoneTargetHeightShort, sp::kPhoneHeightSmall);
    EXPECT_EQ(gb::kPhoneFormatPlain, sp::kFormatRgba);
    EXPECT_EQ(gb::kPhoneFormatSrgb, sp::kFormatRgbaSrgb);

    EXPECT_EQ(gb::kImageDescriptionBytes, sizeof(sp::ImageDescription));
    EXPECT_EQ(gb::kImageDescriptionWidthField, offsetof(sp::ImageDescription, width));
    EXPECT_EQ(gb::kImageDescriptionHeightField, offsetof(sp::ImageDescription, height));
    EXPECT_EQ(gb::kImageDescriptionFormatField, offsetof(sp::ImageDescription, format));
    // The arguments are matched by position, so changing their order matters as much as changing a
    // value; the index is printed on failure.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gb::kImageDescriptionArgs[i], sp::kDescriptionDefaults[i]) << i;
    EXPECT_EQ(gb::kCreateImageRecordBytes, sp::kCreateRecordBytes);
    EXPECT_EQ(gb::kCreateImageUsage, sp::kCreateArgs.usage);
    EXPECT_EQ(gb::kCreateImageAccess, sp::kCreateArgs.access);
    EXPECT_EQ(gb::kCreateImageBind, sp::kCreateArgs.bind);
    EXPECT_EQ(gb::kCreateImageLevels, sp::kCreateArgs.levels);

    EXPECT_EQ(gb::kMapRecordBytes, sizeof(sp::MapRecord));
    EXPECT_EQ(gb::kMapRecordDataField, offsetof(sp::MapRecord, data));
    EXPECT_EQ(gb::kMapRecordPitchField, offsetof(sp::MapRecord, pitch));
    EXPECT_EQ(gb::kMapRecordImageField, offsetof(sp::MapRecord, image));
    EXPECT_EQ(gb::kMapRecordLevelField, offsetof(sp::MapRecord, level));
    EXPECT_EQ(gb::kMapRecordModeField, offsetof(sp::MapRecord, mode));
    EXPECT_EQ(gb::kMapForWrite, sp::kMapWrite);

    EXPECT_EQ(gb::kTlsBlockContextField, offsetof(sp::TlsBlock, context));
    // This offset is taken within the graphics context, not within the thread-local block that the
    // line above measures.
    EXPECT_EQ(gb::kContextRecordingField, offsetof(sp::GraphicsContext, recording));

    EXPECT_EQ(gb::kStateRangeRecordBytes, sizeof(sp::StateRange));
    EXPECT_EQ(gb::kWholeRange, sp::kAllOfIt);
    EXPECT_EQ(gb::kStateCopySource, sp::kCopySource);
    EXPECT_EQ(gb::kStateCopyDestination, sp::kCopyDestination);
    EXPECT_EQ(gb::kStateShaderRead, sp::kShaderRead);
    EXPECT_EQ(gb::kCopyAllSubresources, sp::kEverySubresource);
    // The library counts this record in eight-byte words and the structure is measured in bytes,
    // hence the factor: word 3 stands for byte offset 24. A field that did not start on an
    // eight-byte boundary could not be expressed this way.
    EXPECT_EQ(gb::kCopyRecordWords * 8, sizeof(sp::CopyRecord));
    EXPECT_EQ(gb::kCopyRecordImageWord * 8, offsetof(sp::CopyRecord, image));
    EXPECT_EQ(gb::kCopyRecordAllOnesWord * 8, offsetof(sp::CopyRecord, all_ones));
    EXPECT_EQ(gb::kCopyRecordLastWord * 8, offsetof(sp::CopyRecord, last));
}

} // namespace
