// FNV-1a, 32-bit: the hash of speech lines a speaker remembers and of movie bytes.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

constexpr u32 fnv1a32(std::string_view bytes) {
    u32 h = 0x811C9DC5u;
    for (char c : bytes) {
        h ^= static_cast<u8>(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace ormel
