// How a high-risk op turns out: its odds, the roll, how many of the committed crew
// fall or are jailed and which ones. Pure: the seed comes in, nothing else is read.
#pragma once

#include <span>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

// What the odds depend on; levels and the approach are clamped to their ranges here.
struct HighRiskOddsInput {
    bool jet = false; // Military Jet Heist, else The Yacht Job
    bool yacht_bribe = false;
    bool yacht_elite = false;
    u8 yacht_approach = 0; // 0 none, 1 Speedboat, 2 Sea Heli
    bool jet_inside = false;
    bool jet_elite = false;
    bool jet_jammer = false;
    u8 armory = 0;
    u8 intel = 0;
    u8 morale = 0;
};

inline constexpr u32 kYachtOddsMax = 80;
inline constexpr u32 kJetOddsMin = 12;
inline constexpr u32 kJetOddsMax = 78;

u32 high_risk_odds(const HighRiskOddsInput& in);

// The seed of one resolution: total ops x 0x517CC1B7, XOR the launch minute, XOR the time.
u64 high_risk_seed(u32 total_ops, u64 start_min, u64 now_ms);

// A committed crew member as the draws see it.
struct CrewPick {
    u32 id = 0;
    u8 cmb = 0;
    bool elite = false;
};

struct HighRiskRoll {
    u32 odds = 0;
    u32 roll = 0; // 0 to 99; success when below the odds
    bool success = false;
    u32 killed = 0; // the first `killed` of `victims`
    u32 jailed = 0; // the next `jailed`
    // Every crew position, in victim order: key ascending, crew order among equal keys.
    std::vector<u32> victims;
};

HighRiskRoll roll_high_risk(bool jet, u32 odds, u64 seed, std::span<const CrewPick> crew, u8 armory);

// The bail of a jailed member: halved while the family fund is on.
u32 high_risk_bail(bool jet, bool fund_on);

} // namespace ormel
