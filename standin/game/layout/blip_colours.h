// The stand-in game's own list of the map-blip colours the crew markers use. Written
// independently of the library's binding; a test compares the two.
#pragma once

#include <cstdint>

namespace standin::layout::blip_colours {

inline constexpr std::uint32_t kRed = 0x66C728B8;
inline constexpr std::uint32_t kBlue = 0x29BD62ED;
inline constexpr std::uint32_t kYellow = 0xA0F3C9B8;
inline constexpr std::uint32_t kPurple = 0x9A7FB0BF;
inline constexpr std::uint32_t kGreen = 0xA68C5F42;
inline constexpr std::uint32_t kCrewMarkerSprite = 0xFAAB68A9;

} // namespace standin::layout::blip_colours
