// What speech drawing reads and calls in the measured game build: the game's frame
// value (to tell a paused game), the cutscene objects and the cutscene list with the
// game lock that guards it, the take-down of a game subtitle, the stop of a movie
// player, and where a scene left by an earlier load keeps its name hash. Every value
// is an offset from the game image base unless it says it is a field offset within a
// record.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- The game's frame value ---------------------------------------------------------

// (address of a record): fills the record; its first u32 is the game's frame value,
// which stands still while the game is paused.
inline constexpr u64 kFnGameFrameRecord = 0x3E85810;
inline constexpr u64 kGameFrameRecordBytes = 64;
inline constexpr u64 kGameFrameValueField = 0x00; // u32

// ---- Cutscenes ------------------------------------------------------------------------

// Pointers to the three cutscene objects. A present object whose idle byte is 0 and
// whose state is not kCutsceneStateOff means a cutscene runs.
inline constexpr std::array<u64, 3> kCutsceneObjectPointers = {0x98C14B0, 0x98C14B8, 0x98C14C0};
inline constexpr u64 kCutsceneIdleField = 0x25E;  // u8
inline constexpr u64 kCutsceneStateField = 0x258; // u32
inline constexpr u32 kCutsceneStateOff = 3;

// Pointer to the cutscene list: groups of 16 flag bytes and 16 entries.
inline constexpr u64 kCutsceneListPointer = 0xA9ECAC8;
inline constexpr u64 kCutsceneGroupCountField = 0x08; // u32
inline constexpr u64 kCutsceneGroupsField = 0x10;     // u64 pointer to the groups
inline constexpr u32 kCutsceneGroupsMax = 64;         // more: the list is ignored
inline constexpr u64 kCutsceneGroupBytes = 272;
inline constexpr u64 kCutsceneGroupFlagBytes = 16; // i8 each; negative: the entry is free
inline constexpr u64 kCutsceneEntriesPerGroup = 16;
inline constexpr u64 kCutsceneEntryBytes = 16;
inline constexpr u64 kCutsceneEntryIdField = 0x00;     // u32
inline constexpr u64 kCutsceneEntryObjectField = 0x08; // u64
// Within an entry's object: its sub-object, whose flag byte has a bit of the mask set
// while it plays, and its kind, one of the playing kinds.
inline constexpr u64 kCutsceneSubObjectField = 0x08; // u64
inline constexpr u64 kCutsceneSubFlagField = 0x158;  // u8
inline constexpr u8 kCutsceneSubFlagMask = 0x44;
inline constexpr u64 kCutsceneKindField = 0x43C; // u32
inline constexpr std::array<u32, 3> kCutsceneKinds = {6, 7, 8};

// The game lock around the list: (lock object) to take, (lock object) to release.
inline constexpr u64 kFnTakeGameLock = 0x347FD0;
inline constexpr u64 kFnReleaseGameLock = 0x2C59F0;
inline constexpr u64 kGameLockObject = 0x8003018; // the lock object lives here

// ---- Game subtitles and movie players -------------------------------------------------

// (subtitle object, subtitle id, 0): takes a subtitle the game shows down. The
// subtitle object is the one at kSubtitlePointer (text.h).
inline constexpr u64 kFnTakeDownSubtitle = 0x116F130;

// (player): stops a movie player.
inline constexpr u64 kFnStopPlayer = 0x102D8E0;

// ---- A scene left by an earlier load --------------------------------------------------

// The measured build's notes do not give these; this is the layout taken here, which
// the real game must confirm: a scene object holds its attached view at this field,
// and a movie view the address of its render-target descriptor at the next one (the
// descriptor's first u32 is the name hash).
inline constexpr u64 kSceneViewField = 0x1328;    // u64
inline constexpr u64 kViewDescriptorField = 0x08; // u64

} // namespace ormel::game_build
