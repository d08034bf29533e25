// On-screen text and text labels in the measured game build: the feed that shows
// notifications and help texts, the subtitle queue, and the label lookup. Every
// value is an offset from the game image base unless it says it is a field offset
// within a record.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

// Pointer to the game's feed object.
inline constexpr u64 kFeedPointer = 0x78AEF28;
// (feed, NUL-terminated text): one feed notification.
inline constexpr u64 kFnShowNotification = 0x225CA60;
// (feed, f32 seconds, NUL-terminated text).
inline constexpr u64 kFnShowHelpText = 0x225CAA0;
// (feed, kHelpTextClearWhich): empties the help-text box.
inline constexpr u64 kFnClearHelpText = 0x225D2C0;
inline constexpr u32 kHelpTextClearWhich = 4;
inline constexpr u64 kNotificationBytes = 250;
inline constexpr u64 kHelpTextBytes = 250;

// Pointer to the game's subtitle object.
inline constexpr u64 kSubtitlePointer = 0xAB7ECA0;
inline constexpr u64 kSubtitleBytes = 1000;
inline constexpr u64 kMessageRecordBytes = 96;
// (record, kMessageKind, duration ms, text, 0, kMessageStyle): fills the record.
inline constexpr u64 kFnFillMessage = 0x2A91B50;
inline constexpr u32 kMessageKind = 7;
inline constexpr u32 kMessageStyle = 0xB5EE7624;
// Two display settings of the filled record that the fill leaves to its caller: the game's
// own subtitles set them before the record is shown, and the show reads them. Named by
// their offsets: the build shows the values, not what each setting means.
inline constexpr u64 kMessageField3C = 0x3C; // u32 = 1
inline constexpr u64 kMessageField4C = 0x4C; // u32 = 0x4200
inline constexpr u32 kMessageValue3C = 1;
inline constexpr u32 kMessageValue4C = 0x4200;
// (subtitle object, record, 1) -> u32.
inline constexpr u64 kFnShowSubtitle = 0x1419460;
// Durations the game takes as signed 32-bit numbers are capped here.
inline constexpr u32 kDurationMaxMs = 0x7FFFFFFF;

// (label hash, 1) -> NUL-terminated text, 0 for none.
inline constexpr u64 kFnTextLabel = 0x10FBF80;
inline constexpr u64 kTextLabelBytes = 512;

} // namespace ormel::game_build
