// The map-blip colours of the measured game build that crew markers are painted in
// (through the blip colour function, kFnSetBlipColour).
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

inline constexpr u32 kBlipColourRed = 0x66C728B8;
inline constexpr u32 kBlipColourBlue = 0x29BD62ED;
inline constexpr u32 kBlipColourYellow = 0xA0F3C9B8;
inline constexpr u32 kBlipColourPurple = 0x9A7FB0BF;
// Also the colour of the mod's gang-vehicle blips.
inline constexpr u32 kBlipColourGreen = 0xA68C5F42;

// The sprite of a crew member's marker.
inline constexpr u32 kCrewMarkerSprite = 0xFAAB68A9;

} // namespace ormel::game_build
