// Which fence choices each loot kind accepts.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr u8 kFenceChoices = 5; // 0 to 4

// Ransom takes fences 0 to 2, the other loot kinds 0 to 4.
inline constexpr bool fence_accepted(usize loot_kind, u8 fence) { return fence <= (loot_kind == 3 ? 2 : 4); }

// The four fence choices (Drugs, Jewelry, Marked Bills, Ransom) from one value: the value
// where the loot kind takes it, else 1.
inline constexpr std::array<u8, 4> fence_choices_from(u8 value) {
    std::array<u8, 4> out{};
    for (usize k = 0; k < 4; ++k)
        out[k] = fence_accepted(k, value) ? value : 1;
    return out;
}

} // namespace ormel
