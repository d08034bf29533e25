// The game's own text language in the measured game build: its language table,
// the current and default language keys, the settings object through which the
// language is switched, and the code the switch relies on. Every value is an
// offset from the game image base unless it says it is a field offset.
#pragma once

#include <array>
#include <span>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// The language table: a u32 row count and a pointer to the first row.
inline constexpr u64 kLanguageRowCount = 0x7453E00;
inline constexpr u64 kLanguageRowsPointer = 0x7453E08;
inline constexpr u64 kLanguageRowBytes = 0xC0;
inline constexpr u32 kLanguageRowsMax = 256;        // and a power of two
inline constexpr u64 kLanguageRowKeyField = 0x00;   // u32, 0 for an empty row
inline constexpr u64 kLanguageRowFlagsField = 0xB8; // u8 edition flags
// The four name texts, in the order they are compared.
inline constexpr std::array<u64, 4> kLanguageRowNameFields = {0x30, 0x28, 0x40, 0x48};
inline constexpr u32 kLanguageNameBytes = 64;

inline constexpr u64 kCurrentLanguageKey = 0x71B8C70; // u32, 0 when not set
inline constexpr u32 kDefaultLanguageKey = 0x8659ED8;

// Pointer to the settings holder; the settings object is the pointer at holder + 8.
inline constexpr u64 kSettingsHolderPointer = 0xAAD3CE0;
inline constexpr u64 kSettingsHolderObjectField = 0x08;
inline constexpr u64 kSettingsMethods = 0x6194CC0; // the object's operation table (an image offset)
inline constexpr u64 kSettingsApplySlot = 0x40;    // ninth entry
inline constexpr u64 kSettingsApply = 0x22427F0;   // (settings object, record)
inline constexpr u64 kSettingsRecordSlot = 0x48;   // tenth entry
inline constexpr u64 kSettingsRecordOf = 0x5073A10;
inline constexpr u64 kSettingsLanguageField = 0xC6C;                        // u32
inline constexpr std::array<u64, 2> kSettingsBusyFields = {0x2488, 0x248B}; // u8 each
inline constexpr u64 kSettingsRecordField = 0x848;
inline constexpr u64 kSettingsRecordBytes = 1784;
inline constexpr u64 kSettingsRecordBuffer = 1792;
inline constexpr u64 kSettingsRecordLanguageField = 0x424; // u32

// Code the switch relies on: the game matches the measured build when every spot
// holds these bytes.
struct CodeSpot {
    u64 offset;
    std::span<const u8> bytes;
};
inline constexpr u8 kSpotRecordOf[] = {0x48, 0x8D, 0x81, 0x48, 0x08, 0x00, 0x00, 0xC3};
inline constexpr u8 kSpotApply[] = {0xE9, 0xFB, 0x23, 0x00, 0x00};
inline constexpr u8 kSpotReadKey[] = {0xFF, 0x50, 0x48, 0x8B, 0x90, 0x24, 0x04, 0x00, 0x00, 0x85, 0xD2};
inline constexpr u8 kSpotRowFlags[] = {0x0F, 0xB6, 0x8C, 0x0E, 0xB8, 0x00, 0x00, 0x00, 0x0F, 0xA3, 0xC1};
inline constexpr u8 kSpotRowCount[] = {0x8B, 0x05, 0x07, 0xF1, 0x21, 0x05};
inline constexpr u8 kSpotCurrentKey[] = {0x39, 0x0D, 0x29, 0x16, 0xFA, 0x04};
inline constexpr std::array<CodeSpot, 6> kLanguageCodeSpots = {{
    {0x5073A10, kSpotRecordOf},
    {0x22427F0, kSpotApply},
    {0x5B03783, kSpotReadKey},
    {0x2234D82, kSpotRowFlags},
    {0x2234CF3, kSpotRowCount},
    {0x2217641, kSpotCurrentKey},
}};

// Attempts come this far apart; the two give-up limits share one counter.
inline constexpr u64 kLanguageAttemptMs = 500;
inline constexpr u32 kLanguageTableTries = 120;
inline constexpr u32 kLanguageSettingsTries = 600;

} // namespace ormel::game_build
