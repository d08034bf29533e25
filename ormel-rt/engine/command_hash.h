// The game's name hash: the one-at-a-time hash of the lower-cased text. Models,
// weapons, groups and controls are named by it.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

constexpr u32 joaat_lower(std::string_view text) {
    u32 h = 0;
    for (char ch : text) {
        u8 c = static_cast<u8>(ch);
        if (c >= 'A' && c <= 'Z')
            c |= 0x20;
        h += c;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

} // namespace ormel
