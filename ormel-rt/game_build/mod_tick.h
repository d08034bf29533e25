// What the mod's once-a-second tick reads in the measured game build: the game clock,
// the bit the game sets while it holds its clock still, and the sprite of the led
// jobs' target markers. Offsets are from the game image base.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

inline constexpr u64 kGameClockHour = 0xAB5CDD0;   // u32
inline constexpr u64 kGameClockMinute = 0xAB5CDD4; // u32
inline constexpr u64 kClockFrozenByte = 0x92E0031; // u8
inline constexpr u8 kClockFrozenBit = 0x01;

// A led job's target marker (painted red).
inline constexpr u32 kLedJobTargetSprite = 0x1857A152;

} // namespace ormel::game_build
