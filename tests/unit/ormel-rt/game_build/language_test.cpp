// The game's text language: the library's binding against the stand-in game's own
// table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include <cstring>

#include "ormel-rt/game_build/language.h"
#include "standin/game/layout/language.h"

namespace {

namespace gb = ormel::game_build;
namespace sl = standin::layout::language;
using binding_test::expect_functions;
using binding_test::expect_slots;
using ormel::u64;

TEST(BindingLanguage, TheApplyOperationIsReachedThroughTheGamesJump) {
    expect_functions<sl::Fn>({}, sl::kFunctions);
    const sl::CodeBytes& apply = sl::kLanguageCode[1];
    ASSERT_EQ(apply.rva, gb::kSettingsApply);
    // Signed, because the jump may go backwards. It is copied out with memcpy because it starts
    // one byte into the instruction and need not be aligned.
    std::int32_t rel;
    std::memcpy(&rel, apply.bytes + 1, 4);
    // The displacement counts from the end of the five-byte jump: an entry at 0x1000 holding 0x20
    // lands at 0x1025.
    EXPECT_EQ(apply.rva + 5 + rel, sl::kFunctions[static_cast<int>(sl::Fn::ApplySettings)].rva);
}

TEST(BindingLanguage, DataOffsetsAndCode) {
    expect_slots<sl::Data>(
        {
            {gb::kLanguageRowCount, sl::Data::LanguageRowCount},
            {gb::kLanguageRowsPointer, sl::Data::LanguageRows},
            {gb::kCurrentLanguageKey, sl::Data::CurrentLanguage},
            {gb::kSettingsHolderPointer, sl::Data::SettingsHolder},
            {gb::kSettingsMethods, sl::Data::SettingsMethods},
        },
        sl::kData);

    ASSERT_EQ(gb::kLanguageCodeSpots.size(), std::size(sl::kLanguageCode));
    for (size_t i = 0; i < gb::kLanguageCodeSpots.size(); ++i) {
        const gb::CodeSpot& spot = gb::kLanguageCodeSpots[i];
        const sl::CodeBytes& code = sl::kLanguageCode[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(spot.offset, code.rva);
        // Fatal on a mismatch, since the memcmp below reads code.size bytes from both sides.
        ASSERT_EQ(spot.bytes.size(), code.size);
        EXPECT_EQ(0, std::memcmp(spot.bytes.data(), code.bytes, code.size));
    }
    EXPECT_EQ(gb::kSettingsRecordOf, sl::kSettingsRecordAccessor);
    EXPECT_EQ(gb::kSettingsApply, sl::kApplySettingsEntry);
}

TEST(BindingLanguage, RecordLayouts) {
    EXPECT_EQ(gb::kLanguageRowBytes, sizeof(sl::LanguageRow));
    EXPECT_EQ(gb::kLanguageRowKeyField, offsetof(sl::LanguageRow, key));
    EXPECT_EQ(gb::kLanguageRowFlagsField, offsetof(sl::LanguageRow, flags));
    // The library's array keeps this order, in which names_30 comes before names_28, so sorting it
    // by offset would fail here.
    const u64 names[] = {offsetof(sl::LanguageRow, names_30), offsetof(sl::LanguageRow, names_28),
                         offsetof(sl::LanguageRow, names_40), offsetof(sl::LanguageRow, names_48)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(gb::kLanguageRowNameFields[i], names[i]);
    EXPECT_EQ(gb::kDefaultLanguageKey, sl::kDefaultLanguage);
    EXPECT_EQ(gb::kSettingsRecordField, sl::kSettingsRecord);
    EXPECT_EQ(gb::kSettingsRecordBytes, sl::kSettingsRecordBytes);
    EXPECT_EQ(gb::kSettingsRecordLanguageField, sl::kRecordLanguage);
    EXPECT_EQ(gb::kSettingsLanguageField, sl::kSettingsLanguage);
    EXPECT_EQ(gb::kSettingsBusyFields[0], sl::kSettingsBusyA);
    EXPECT_EQ(gb::kSettingsBusyFields[1], sl::kSettingsBusyB);
    EXPECT_EQ(gb::kSettingsHolderObjectField, sl::kHolderObject);
    EXPECT_EQ(gb::kSettingsApplySlot, sl::kApplySlot);
    EXPECT_EQ(gb::kSettingsRecordSlot, sl::kRecordSlot);
}

} // namespace
