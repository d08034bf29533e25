// The stand-in game's own description of its text language in the game build it
// plays: the language table, the current and default keys, the settings object
// through which the language is switched, and the code the switch checks. Written
// independently of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::language {

enum class Fn : std::uint16_t {
    // The settings' apply operation, where the game's jump at its table entry lands.
    ApplySettings,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ApplySettings, 0x02244BF0, "apply_settings", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t {
    LanguageRowCount,
    LanguageRows,
    CurrentLanguage,
    SettingsHolder,
    SettingsMethods,
    Count
};

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::LanguageRowCount, 0x07453E00, 4},   {Data::LanguageRows, 0x07453E08, 8},
    {Data::CurrentLanguage, 0x071B8C70, 4},    {Data::SettingsHolder, 0x0AAD3CE0, 8},
    {Data::SettingsMethods, 0x06194CC0, 0x50},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// Code bytes of the game that the language switch checks before it writes.
struct CodeBytes {
    std::uint32_t rva;
    std::uint8_t bytes[11];
    std::uint8_t size;
};
// The settings' record accessor (lea rax, [rcx + 0x848]; ret), the apply entry (a
// jump to ApplySettings), and four reads of the language data.
inline constexpr CodeBytes kLanguageCode[] = {
    {0x05073A10, {0x48, 0x8D, 0x81, 0x48, 0x08, 0x00, 0x00, 0xC3}, 8},
    {0x022427F0, {0xE9, 0xFB, 0x23, 0x00, 0x00}, 5},
    {0x05B03783, {0xFF, 0x50, 0x48, 0x8B, 0x90, 0x24, 0x04, 0x00, 0x00, 0x85, 0xD2}, 11},
    {0x02234D82, {0x0F, 0xB6, 0x8C, 0x0E, 0xB8, 0x00, 0x00, 0x00, 0x0F, 0xA3, 0xC1}, 11},
    {0x02234CF3, {0x8B, 0x05, 0x07, 0xF1, 0x21, 0x05}, 6},
    {0x02217641, {0x39, 0x0D, 0x29, 0x16, 0xFA, 0x04}, 6},
};
inline constexpr std::uint32_t kApplySettingsEntry = 0x022427F0;
inline constexpr std::uint32_t kSettingsRecordAccessor = 0x05073A10;

// The game's language table and settings object.
struct LanguageRow {
    std::uint32_t key;
    std::uint8_t unknown_04[0x24];
    std::uint64_t names_28;
    std::uint64_t names_30;
    std::uint8_t unknown_38[8];
    std::uint64_t names_40;
    std::uint64_t names_48;
    std::uint8_t unknown_50[0x68];
    std::uint8_t flags;
    std::uint8_t unknown_b9[7];
};
static_assert(sizeof(LanguageRow) == 0xC0 && offsetof(LanguageRow, names_28) == 0x28);
static_assert(offsetof(LanguageRow, names_30) == 0x30 && offsetof(LanguageRow, names_40) == 0x40);
static_assert(offsetof(LanguageRow, names_48) == 0x48 && offsetof(LanguageRow, flags) == 0xB8);
inline constexpr std::uint32_t kDefaultLanguage = 0x8659ED8;

// The settings object, by field offsets: its operation table at 0.
inline constexpr std::uint32_t kSettingsRecord = 0x848;
inline constexpr std::uint32_t kSettingsRecordBytes = 1784;
inline constexpr std::uint32_t kRecordLanguage = 0x424;
inline constexpr std::uint32_t kSettingsLanguage = 0xC6C;
inline constexpr std::uint32_t kSettingsBusyA = 0x2488;
inline constexpr std::uint32_t kSettingsBusyB = 0x248B;
inline constexpr std::uint32_t kSettingsObjectBytes = 0x2490;
inline constexpr std::uint32_t kHolderObject = 0x08; // the holder's pointer to the object
inline constexpr std::uint32_t kApplySlot = 0x40;
inline constexpr std::uint32_t kRecordSlot = 0x48;

} // namespace standin::layout::language
