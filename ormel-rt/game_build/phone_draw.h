// Drawing into the game's 3D phone in the measured game build: the two routine-table
// entries of the UI movie draws, their draw commands, render targets, the image
// routines that make, map and unmap CPU-writable images, the render thread's
// graphics context and the GPU copy. Every value is an offset from the game image
// base unless it says it is a field offset within a record.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- The draw routines and their table entries -------------------------------------

// (draw command, a2, a3, a4) -> u64: draws a UI movie into a render target.
inline constexpr u64 kDrawEntryA = 0x61BB488; // 8 bytes, the routine's address
inline constexpr u64 kFnDrawMovieA = 0x23495A0;
// (draw command, a2, a3, a4): the second way the game draws a UI movie.
inline constexpr u64 kDrawEntryB = 0x61BB988;
inline constexpr u64 kFnDrawMovieB = 0x118C10;

// The first routine's command: the target record and the skip flag.
inline constexpr u64 kDrawCommandATargetRecordField = 0x88; // u64
inline constexpr u64 kDrawCommandASkipField = 0x90;         // u8
// The second routine's command: its kind, then the target record.
inline constexpr u64 kDrawCommandBKindField = 0x34; // u8
inline constexpr u8 kDrawCommandBMovieKind = 1;
inline constexpr u64 kDrawCommandBTargetRecordField = 0x70; // u64
// Both point at a record holding the render target.
inline constexpr u64 kTargetRecordTargetField = 0x08; // u64

// ---- Render targets and images -----------------------------------------------------

// The fields every image of the game has (render targets and staging images alike).
inline constexpr u64 kImageStateSlotField = 0x12; // u16, its resource-state slot
inline constexpr u64 kImageWidthField = 0x38;     // u16
inline constexpr u64 kImageHeightField = 0x3A;    // u16
inline constexpr u64 kImageFormatField = 0x3F;    // u8

// The phone's render target: 512 wide, 1024 or 512 high, in one of two formats.
inline constexpr u16 kPhoneTargetWidth = 512;
inline constexpr u16 kPhoneTargetHeightTall = 1024;
inline constexpr u16 kPhoneTargetHeightShort = 512;
inline constexpr u8 kPhoneFormatPlain = 28; // R, G, B, A bytes
inline constexpr u8 kPhoneFormatSrgb = 29;  // the same bytes as sRGB

// (description, 0, 0, 0, 1, 0, 255, 1, 1): fills an image description with defaults.
inline constexpr u64 kFnInitImageDescription = 0x501F4A0;
// The description's size and where its width, height and format go. The measured
// build's notes do not give them; this is the layout taken here, which the real game
// must confirm.
inline constexpr u64 kImageDescriptionBytes = 0x40;
inline constexpr u64 kImageDescriptionWidthField = 0x00;  // u16
inline constexpr u64 kImageDescriptionHeightField = 0x02; // u16
inline constexpr u64 kImageDescriptionFormatField = 0x08; // u8
inline constexpr u32 kImageDescriptionArgs[8] = {0, 0, 0, 1, 0, 255, 1, 1};

// (0, description, 2, 2, 0, 256, 1, zeroed record) -> image, 0 when it failed.
inline constexpr u64 kFnCreateImage = 0x34BEB0;
inline constexpr u64 kCreateImageRecordBytes = 16;
inline constexpr u32 kCreateImageUsage = 2;
inline constexpr u32 kCreateImageAccess = 2;
inline constexpr u32 kCreateImageBind = 256;
inline constexpr u32 kCreateImageLevels = 1;
// An image goes back through its operation table's first entry, (image, 1). Not in
// the measured build's notes either; taken as the game's other objects do it.
inline constexpr u64 kImageReleaseSlot = 0;

// (map record) -> bool; (map record): CPU access to an image's pixels.
inline constexpr u64 kFnMapImage = 0x5121690;
inline constexpr u64 kFnUnmapImage = 0x4E8ABE0;
inline constexpr u64 kMapRecordBytes = 64;
inline constexpr u64 kMapRecordDataField = 0x00;  // u64, left by the map
inline constexpr u64 kMapRecordPitchField = 0x08; // u32, left by the map
inline constexpr u64 kMapRecordImageField = 0x30; // u64
inline constexpr u64 kMapRecordLevelField = 0x38; // u32 = 0
inline constexpr u64 kMapRecordModeField = 0x3C;  // u8
inline constexpr u8 kMapForWrite = 2;

// ---- The render thread's graphics context ------------------------------------------

// The game reaches its thread-local array through a call here; the call's target
// follows from its 32-bit displacement.
inline constexpr u64 kTlsCallSite = 0x119AE6;
inline constexpr u8 kCallOpcode = 0xE8;
inline constexpr u64 kTlsCallDisplacement = 0x119AE7; // i32
inline constexpr u64 kTlsCallNext = 0x119AEB;
// The game's thread-local index (u32, 1..63 counts).
inline constexpr u64 kGameTlsIndex = 0x6E08B2C;
inline constexpr u32 kTlsIndexLimit = 64;
// A thread-local block of the game holds the graphics context here.
inline constexpr u64 kTlsBlockContextField = 0x12A8;
// Set to 1 before each call into the context's routines.
inline constexpr u64 kContextRecordingField = 0x121A4; // u8

// ---- The GPU copy ------------------------------------------------------------------

// u16: resource-state slots below this count (after minus 1) take state moves.
inline constexpr u64 kResourceStateSlots = 0xA943AB8;
// (context, 0, image, range record, state).
inline constexpr u64 kFnSetResourceState = 0x4DBCE00;
inline constexpr u64 kStateRangeRecordBytes = 16; // first u64 kWholeRange, then zero
inline constexpr u64 kWholeRange = 0xFFFFFFFFFFFF;
inline constexpr u32 kStateCopySource = 280;
inline constexpr u32 kStateCopyDestination = 281;
inline constexpr u32 kStateShaderRead = 259;
// (context, destination record, source record, 0xFFFFFFFF) -> u8.
inline constexpr u64 kFnCopyImage = 0x52DD400;
inline constexpr u32 kCopyAllSubresources = 0xFFFFFFFF;
// A copy record, in u64 words: 0, the image, 0, all ones, zeros, 0xFFFFFFFF last.
inline constexpr u64 kCopyRecordWords = 8;
inline constexpr u64 kCopyRecordImageWord = 1;
inline constexpr u64 kCopyRecordAllOnesWord = 3;
inline constexpr u64 kCopyRecordLastWord = 7;

} // namespace ormel::game_build
