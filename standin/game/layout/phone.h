// The stand-in game's own description of the controls the phone holds back: two
// while the phone is up, and the ones it leaves to the game while an app has it.
// Written independently of the library's binding; a test compares the two.
#pragma once

#include <cstdint>

namespace standin::layout::phone {

inline constexpr std::uint32_t kHeldWhilePhoneUp[] = {0xFEFAB9B4u, 0xCEFD9220u};

inline constexpr std::uint32_t kLeftToTheGame[] = {
    0xDD833287u, 0x4FA6140Cu, 0x308588E6u, 0x156F7119u, 0x22A3B800u, 0x5B48F938u, 0x4D8FB4C1u, 0xFDA83190u,
    0x8FD015D8u, 0xD27782E3u, 0x7065027Du, 0xB4E465B4u, 0xA987235Fu, 0xD2047988u, 0x5B9FD4E2u, 0x6E1F639Bu,
    0xF1E2852Cu, 0x8A81C00Cu, 0xDEBD7EF6u, 0x16D73E1Du, 0x9DF54706u, 0x97A8FD98u,
};

} // namespace standin::layout::phone
