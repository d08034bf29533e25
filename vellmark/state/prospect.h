// A candidate found by the last recruit scan.
#pragma once

#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

namespace prospect_tier {
inline constexpr u8 kSoldier = 0;
inline constexpr u8 kElite = 1;
inline constexpr u8 kManager = 2;
inline constexpr u8 kUninterested = 3;
} // namespace prospect_tier

struct Prospect {
    std::string name;
    u64 seed = 0;
    u64 model = 0; // the ped's model; the soldier's once recruited
    u8 tier = prospect_tier::kSoldier;
    u8 cmb = 5;
    u8 stl = 5;
    u8 drv = 5;
    u8 cut = 15;
    Handle ped;
    u32 distance_m = 0; // whole metres at scan time

    bool operator==(const Prospect&) const = default;
};

} // namespace ormel
