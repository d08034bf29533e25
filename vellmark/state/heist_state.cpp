/*
 * Packs the progress flags of the two ops into one integer and unpacks them, through one table of
 * member pointers. A flag's place in the table is its bit number, so reordering the entries would
 * change what stored values mean.
 */
#include "vellmark/state/heist_state.h"

namespace ormel {

namespace {
// In bit order; one table serves both directions so they cannot drift apart.
constexpr bool HeistState::*kFlags[kHeistFlagCount] = {
    &HeistState::force_unlocked,    &HeistState::yacht_pitch_shown, &HeistState::yacht_accepted,
    &HeistState::yacht_elite,       &HeistState::yacht_bribe,       &HeistState::yacht_owned,
    &HeistState::yacht_spawn_point, &HeistState::jet_pitch_shown,   &HeistState::jet_accepted,
    &HeistState::jet_inside,        &HeistState::jet_elite,         &HeistState::jet_jammer,
    &HeistState::jet_owned,
};
} // namespace

u32 heist_flag_bits(const HeistState& heist) {
    u32 bits = 0;
    for (u32 i = 0; i < kHeistFlagCount; ++i)
        if (heist.*kFlags[i])
            bits |= u32{1} << i;
    return bits;
}

void set_heist_flag_bits(HeistState& heist, u32 bits) {
    // Writes each flag, so a clear bit also resets one that was set: the value 32 leaves only
    // yacht_owned true.
    for (u32 i = 0; i < kHeistFlagCount; ++i)
        heist.*kFlags[i] = (bits >> i) & 1;
}

} // namespace ormel
