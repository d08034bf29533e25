// The mod's seeded draws and the morale rule that every morale change follows.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// The splitmix64 finaliser: every seeded draw of the mod goes through it, so a
// seed always gives the same outcome (tests and replays depend on that).
constexpr u64 mix(u64 z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z;
}

inline constexpr u8 kMoraleCeiling = 100;
inline constexpr u8 kMoraleFloorFundOn = 45;
inline constexpr u8 kMoraleFloorFundOff = 10;

// The family fund keeps morale higher.
constexpr u8 morale_floor(bool fund_on) { return fund_on ? kMoraleFloorFundOn : kMoraleFloorFundOff; }

// clamp(old + delta, floor, 100); a morale above 100 read from outside counts as 100.
constexpr u8 apply_morale(u8 morale, i64 delta, bool fund_on) {
    const i64 floor = morale_floor(fund_on);
    const i64 start = morale > kMoraleCeiling ? kMoraleCeiling : morale;
    // Deltas are small, but a caller's product (for example 2 x killed) is not bounded here.
    if (delta > 1000)
        delta = 1000;
    if (delta < -1000)
        delta = -1000;
    i64 next = start + delta;
    if (next < floor)
        next = floor;
    if (next > kMoraleCeiling)
        next = kMoraleCeiling;
    return static_cast<u8>(next);
}

// The odds step of morale: (min(morale, 100) - 50) / 10, truncated toward zero (-5 to 5).
constexpr i32 morale_odds_step(u8 morale) {
    const i32 m = morale > kMoraleCeiling ? kMoraleCeiling : morale;
    return (m - 50) / 10;
}

} // namespace ormel
