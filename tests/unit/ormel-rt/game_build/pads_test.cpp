// Pads and player controls: the library's binding against the stand-in game's own
// table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include <cstring>

#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/pads.h"
#include "standin/game/layout/commands.h"
#include "standin/game/layout/entities.h"
#include "standin/game/layout/pads.h"

namespace {

namespace gb = ormel::game_build;
namespace sp = standin::layout::pads;
using binding_test::expect_slots;
using ormel::u64;

TEST(BindingPads, PadRecords) {
    expect_slots<sp::Data>(
        {{gb::kPadRecords, sp::Data::PadRecords}, {gb::kControlsDisableAllMode, sp::Data::DisableAllMode}}, sp::kData);
    EXPECT_EQ(gb::kPadRecordCount, sp::kPadRecordCount);
    EXPECT_EQ(gb::kPadRecordBytes, sizeof(sp::PadRecord));
    // The records must fill the data row exactly, with no gap or tail: 4 records of 0x100 bytes
    // would need a row of 0x400. The count is widened first so that the product is worked out in
    // 64 bits.
    EXPECT_EQ(u64{gb::kPadRecordCount} * gb::kPadRecordBytes, sp::kData[int(sp::Data::PadRecords)].bytes);
    EXPECT_EQ(gb::kPadRecordTypeWord, sp::kPadRecordMethodsRva);
    EXPECT_EQ(gb::kPadRecordConnectedField, offsetof(sp::PadRecord, connected));
    EXPECT_EQ(gb::kPadRecordStickXField, offsetof(sp::PadRecord, stick_x));
    EXPECT_EQ(gb::kPadRecordStickYField, offsetof(sp::PadRecord, stick_y));
    EXPECT_EQ(gb::kPadRecordButtonsField, offsetof(sp::PadRecord, buttons));
}

TEST(BindingPads, RecordButtonsByTheirXInputBits) {
    namespace b = sp::button;
    const std::pair<std::uint32_t, std::uint16_t> expected[] = {
        {b::LeftShoulder, 0x0100},
        {b::RightShoulder, 0x0200},
        {b::Y, 0x8000},
        {b::B, 0x2000},
        {b::A, 0x1000},
        {b::X, 0x4000},
        {b::View, 0x0020},
        {b::LeftStick, 0x0040},
        {b::RightStick, 0x0080},
        {b::Menu, 0x0010},
        {b::Up, 0x0001},
        {b::Right, 0x0008},
        {b::Down, 0x0002},
        {b::Left, 0x0004},
    };
    // Equal lengths, together with exactly one match for each expected button, leave no room for
    // an extra or repeated row in the library's table.
    ASSERT_EQ(gb::kPadRecordButtons.size(), std::size(expected));
    for (const auto& [record_bit, xinput_bit] : expected) {
        // Counts matches instead of stopping at the first, so a repeated record bit gives 2 and
        // fails just as a missing one gives 0.
        int found = 0;
        for (const gb::PadRecordButton& row : gb::kPadRecordButtons)
            if (row.record_bit == record_bit) {
                EXPECT_EQ(row.xinput_bit, xinput_bit) << record_bit;
                ++found;
            }
        EXPECT_EQ(found, 1) << record_bit;
    }
}

TEST(BindingPads, PlayerControlRoutines) {
    const sp::Routine& controls = sp::kRoutines[int(sp::Fn::PlayerControls)];
    const sp::Routine& disable = sp::kRoutines[int(sp::Fn::ControlsDisableAllFor)];
    EXPECT_EQ(gb::kFnPlayerControls, controls.rva);
    EXPECT_EQ(gb::kFnControlsDisableAllFor, disable.rva);
    // Both lengths must agree before the byte comparisons, which read head_size bytes from each
    // side.
    ASSERT_EQ(gb::kPlayerControlsHead.size(), controls.head_size);
    ASSERT_EQ(gb::kControlsDisableAllForHead.size(), disable.head_size);
    EXPECT_EQ(0, std::memcmp(gb::kPlayerControlsHead.data(), controls.head, controls.head_size));
    EXPECT_EQ(0, std::memcmp(gb::kControlsDisableAllForHead.data(), disable.head, disable.head_size));
    EXPECT_EQ(gb::kControlsDisableAllFrames, sp::kDisableAllFrames);

    // The first routine's rip-relative load reads the player slot; the second's head
    // reads a field the controls object has.
    std::int32_t rel;
    std::memcpy(&rel, controls.head + 9, 4);
    // A rip-relative operand counts from the end of its instruction, and here that is the end of
    // the head. Lengthening the head past the load would break this sum.
    EXPECT_EQ(controls.rva + controls.head_size + rel,
              standin::layout::entities::kData[int(standin::layout::entities::Data::PlayerPed)].rva);
    std::uint32_t field;
    std::memcpy(&field, disable.head + 9, 4);
    EXPECT_EQ(field, sp::kControlsBlockedField);
    // The field is read as four bytes, so its last byte must still lie inside the object.
    EXPECT_LE(field + 4, sp::kControlsObjectBytes);
}

TEST(BindingPads, TheControlsHeldForAMenuInOrder) {
    ASSERT_EQ(gb::kBlanketControls.size(), std::size(sp::kMenuHeldControls));
    for (size_t i = 0; i < gb::kBlanketControls.size(); ++i)
        EXPECT_EQ(gb::kBlanketControls[i], sp::kMenuHeldControls[i]) << i;
    EXPECT_EQ(gb::kCmdDisableControl,
              standin::layout::commands::kCommands[int(standin::layout::commands::Cmd::DisableControl)].rva);
}

} // namespace
