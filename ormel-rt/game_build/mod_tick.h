// What the mod's once-a-second tick reads and calls in the measured game build: the
// game clock, the bit the game sets while it holds its clock still, and the blip
// colour of the led jobs' target markers. Offsets are from the game image base.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

inline constexpr u64 kGameClockHour = 0xAB5CDD0;   // u32
inline constexpr u64 kGameClockMinute = 0xAB5CDD4; // u32
inline constexpr u64 kClockFrozenByte = 0x92E0031; // u8
inline constexpr u8 kClockFrozenBit = 0x01;

// (blip object, colour hash).
inline constexpr u64 kFnSetBlipColour = 0xC1BB10;

// A led job's target marker: its sprite and colour.
inline constexpr u32 kLedJobTargetSprite = 0x1857A152;
inline constexpr u32 kLedJobTargetColour = 0x66C728B8;

} // namespace ormel::game_build
