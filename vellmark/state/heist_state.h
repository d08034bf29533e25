// The two high-risk ops: their progress flags, the yacht approach and the op under way.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

enum class HighRiskOp : u8 { Yacht = 0, MilitaryJet = 1 };

namespace yacht_approach {
inline constexpr u8 kNone = 0;
inline constexpr u8 kSpeedboat = 1;
inline constexpr u8 kSeaHeli = 2;
} // namespace yacht_approach

struct OpUnderway {
    std::vector<u32> crew; // committed soldier ids
    u64 start_min = 0;
    u64 end_min = 0;
    HighRiskOp op = HighRiskOp::Yacht;

    bool operator==(const OpUnderway&) const = default;
};

// The thirteen flags are stored as bits 0 to 12 in this order.
struct HeistState {
    bool force_unlocked = false;
    bool yacht_pitch_shown = false;
    bool yacht_accepted = false;
    bool yacht_elite = false;
    bool yacht_bribe = false;
    bool yacht_owned = false;
    bool yacht_spawn_point = false;
    bool jet_pitch_shown = false;
    bool jet_accepted = false;
    bool jet_inside = false;
    bool jet_elite = false;
    bool jet_jammer = false;
    bool jet_owned = false;
    u8 yacht_approach = yacht_approach::kNone;
    std::optional<OpUnderway> op;

    bool operator==(const HeistState&) const = default;
};

inline constexpr u32 kHeistFlagCount = 13;

// The flags as the store's bit set, and back (bits above 12 are ignored).
u32 heist_flag_bits(const HeistState& heist);
void set_heist_flag_bits(HeistState& heist, u32 bits);

} // namespace ormel
