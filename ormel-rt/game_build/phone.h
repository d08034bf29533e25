// Controls the phone surface holds back while the game's phone is on the screen:
// two always, and the blanket list less the ones the phone's own navigation and
// the camera still need while the app has the phone.
#pragma once

#include <array>

#include "ormel-rt/base.h"
#include "ormel-rt/game_build/pads.h"

namespace ormel::game_build {

inline constexpr std::array<u32, 2> kPhoneHeldControls = {0xFEFAB9B4, 0xCEFD9220};

inline constexpr std::array<u32, 22> kPhoneKeptControls = {
    0xDD833287, 0x4FA6140C, 0x308588E6, 0x156F7119, 0x22A3B800, 0x5B48F938, 0x4D8FB4C1, 0xFDA83190,
    0x8FD015D8, 0xD27782E3, 0x7065027D, 0xB4E465B4, 0xA987235F, 0xD2047988, 0x5B9FD4E2, 0x6E1F639B,
    0xF1E2852C, 0x8A81C00C, 0xDEBD7EF6, 0x16D73E1D, 0x9DF54706, 0x97A8FD98,
};

namespace detail {
constexpr bool phone_keeps(u32 control) {
    for (u32 kept : kPhoneKeptControls)
        if (kept == control)
            return true;
    return false;
}
constexpr usize phone_blanket_count() {
    usize n = 0;
    for (u32 c : kBlanketControls)
        n += phone_keeps(c) ? 0 : 1;
    return n;
}
} // namespace detail

// The blanket list without the kept ones, in the blanket list's order (one kept
// control is not in the blanket list at all).
inline constexpr usize kPhoneBlanketCount = detail::phone_blanket_count();
static_assert(kPhoneBlanketCount == 123);
inline constexpr std::array<u32, kPhoneBlanketCount> kPhoneBlanketControls = [] {
    std::array<u32, kPhoneBlanketCount> out{};
    usize n = 0;
    for (u32 c : kBlanketControls)
        if (!detail::phone_keeps(c))
            out[n++] = c;
    return out;
}();

} // namespace ormel::game_build
