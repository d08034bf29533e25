// The stand-in game's own description of where the game keeps its keyboard state.
// Written independently of the library's binding; a test compares the two.
#pragma once

#include <cstdint>

namespace standin::layout::input {

// Two 256-byte halves and the u32 index of the current one.
inline constexpr std::uint32_t kKeyStateHalvesRva = 0x09AB17E8;
inline constexpr std::uint32_t kKeyStateFlipRva = 0x09AB1AE8;

} // namespace standin::layout::input
