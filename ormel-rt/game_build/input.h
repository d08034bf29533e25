// Input state of the measured game build: where the game keeps its own keyboard state.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

// The game's key state is double-buffered: two 256-byte halves indexed by virtual-key
// code (a key is down when its byte has the high bit set), and a u32 flip index whose
// low bit selects the half in use. Both are image offsets.
inline constexpr u64 kKeyStateHalvesOffset = 0x9AB17E8;
inline constexpr u64 kKeyStateHalfBytes = 256;
inline constexpr u64 kKeyStateFlipIndexOffset = 0x9AB1AE8;

} // namespace ormel::game_build
