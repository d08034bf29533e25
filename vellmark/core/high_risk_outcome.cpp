/*
 * Settles an op by arithmetic on its inputs. The odds are summed from prep flags, investment
 * levels and morale; the seed is folded from op count, launch minute and clock; the roll then
 * takes success, casualty counts and victim order from that one seed. Separate salts give the
 * success, killed and jailed draws different values, and equal inputs repeat the whole outcome.
 * Killed plus jailed never exceeds the crew size, so callers can index the victim list by them.
 */
#include "vellmark/core/high_risk_outcome.h"

#include <algorithm>

#include "vellmark/core/draws.h"

namespace ormel {

namespace {

constexpr u64 kRollSalt = 0x48524F50;
constexpr u64 kKilledSalt = 0xDEAD1;
constexpr u64 kJailedSalt = 0xBA112;
constexpr u32 kVictimSpread = 35;
constexpr u32 kEliteWeight = 14;


struct CasualtyRange {
    u32 lo;
    u32 hi;
};

CasualtyRange casualty_range(bool jet, bool success, u8 armory) {
    const u32 light = armory < 3 ? 1 : 0; // a full Armory saves one at the top
    if (success)
        return jet ? CasualtyRange{1, 3 + light} : CasualtyRange{0, 1 + light};
    return jet ? CasualtyRange{4, 8} : CasualtyRange{2, 5};
}

} // namespace

u32 high_risk_odds(const HighRiskOddsInput& in) {
    const i32 investments = 2 * (std::min<u8>(in.armory, 3) + std::min<u8>(in.intel, 3));
    const i32 morale = morale_odds_step(in.morale);
    if (in.jet) {
        // Flags count as 0 or 1. Inside and jammer with both levels at 2 give 15 + 15 + 17 + 8 =
        // 55 before morale.
        const i32 odds = 15 + 15 * in.jet_inside + 18 * in.jet_elite + 17 * in.jet_jammer + morale + investments;
        return static_cast<u32>(std::clamp<i32>(odds, kJetOddsMin, kJetOddsMax));
    }
    const i32 odds = 22 + 14 * in.yacht_bribe + 16 * in.yacht_elite + 10 * std::min<u8>(in.yacht_approach, 2) + morale +
                     investments;
    // The lowest the yacht can reach is 22 - 5, so it needs no floor.
    return static_cast<u32>(std::min<i32>(odds, kYachtOddsMax));
}

u64 high_risk_seed(u32 total_ops, u64 start_min, u64 now_ms) {
    return (u64{total_ops} * 0x517CC1B7ull) ^ start_min ^ now_ms;
}

HighRiskRoll roll_high_risk(bool jet, u32 odds, u64 seed, std::span<const CrewPick> crew, u8 armory) {
    HighRiskRoll out;
    out.odds = odds;
    out.roll = static_cast<u32>(mix(seed ^ kRollSalt) % 100);
    out.success = out.roll < odds;

    const u64 size = crew.size();
    const CasualtyRange range = casualty_range(jet, out.success, armory);
    // The + 1 makes both bounds reachable: a failed jet op draws 4 + (0 to 4), so 4 to 8.
    const u64 killed = range.lo + mix(seed ^ kKilledSalt) % (range.hi - range.lo + 1);
    out.killed = static_cast<u32>(std::min<u64>(killed, size));
    if (out.killed < size) {
        // Exclusive upper bound of the jailed: 2 for a won yacht, 3 for a won jet, 4 for a failed
        // yacht, 5 for a failed jet.
        const u64 modulus = (jet ? 1 : 0) + 2 * (out.success ? 0 : 1) + 2;
        out.jailed = static_cast<u32>(std::min<u64>(mix(seed ^ kJailedSalt) % modulus, size - out.killed));
    }

    struct VictimKey {
        u64 position;
        u32 key;
    };
    std::vector<VictimKey> keys;
    keys.reserve(crew.size());
    for (u64 i = 0; i < size; ++i) {
        const CrewPick& c = crew[i];
        const u32 draw = static_cast<u32>(mix(seed ^ i ^ (u64{c.id} << 17)) % kVictimSpread);
        // Low keys fall first, so combat and elite rank protect. The draw adds 0 to 34, enough for
        // a weak member to outlast a strong one.
        keys.push_back({i, 4u * c.cmb + (c.elite ? kEliteWeight : 0) + draw});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const VictimKey& a, const VictimKey& b) { return a.key < b.key; });
    out.victims.reserve(keys.size());
    for (const VictimKey& k : keys)
        out.victims.push_back(static_cast<u32>(k.position));
    return out;
}

u32 high_risk_bail(bool jet, bool fund_on) {
    const u32 bail = jet ? 12000 : 7500;
    return fund_on ? bail >> 1 : bail;
}

} // namespace ormel
