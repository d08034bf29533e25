/*
 * Computes a job's odds, loot, payout and casualties from its arguments and a seed, with no clock
 * or shared state of its own, so the same input gives the same outcome. job_score turns
 * investments, morale and garage into two bonuses; roll_op_outcome feeds one to op_success_chance
 * and the other to the loot, then hands the fenced value to split_job_payout. On a loss it draws
 * the fate of each member instead. Divisions are integer and round down, and the boss receives
 * what the crew and manager shares leave over.
 */
#include "vellmark/jobs/job_outcome.h"

#include <bit>

#include "vellmark/core/draws.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/saturating.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

namespace {

struct KindRow {
    // Added to the members' sum before it is doubled, so each point here moves the chance by two.
    i32 kind_term;
    u32 loot_min;
    u32 loot_max;
    u32 rep;
};

constexpr KindRow kKinds[kJobKinds] = {
    {-26, 12000, 30000, 35},
    {-30, 18000, 45000, 45},
    {-36, 25000, 60000, 55},
    {-32, 20000, 50000, 50},
};

// Values read from outside past their ranges count as the store's loader reads them:
// an unknown kind as a raid, an unknown lethality as Balanced, a fence past 4 as fence 0.
u8 kind_index(u8 kind) { return kind < kJobKinds ? kind : job_kind::kGangBaseRaid; }
u8 lethality_index(u8 l) { return l <= lethality::kHigh ? l : lethality::kBalanced; }

constexpr i32 kLethalityChance[3] = {-4, 0, 6};
constexpr i32 kLethalityAlignment[3] = {-8, 0, 10};
constexpr u32 kLethalityKilledPct[3] = {10, 28, 55};
constexpr i32 kFenceChance[kFenceCount] = {8, 0, -10, -2, -2};
constexpr u32 kFrontBusinessesPct[kInvestmentLevelMax + 1] = {0, 10, 20, 35};

// Weights the stats by kind: a raid leans on cmb, a heist on stl and drv. With cmb 5, stl 3 and
// drv 3 a raid scores (15 + 3 + 3) / 2 = 10 and a heist 2 + 3 + 3 = 8.
i64 member_score(u8 kind, const Soldier& s) {
    const i64 c = s.cmb, st = s.stl, d = s.drv;
    switch (kind) {
    case job_kind::kGangBaseRaid: return (3 * c + st + d) / 2;
    case job_kind::kJewelryHeist: return c / 2 + st + d;
    case job_kind::kArmoredConvoyHit: return c + st / 2 + d;
    default: return c + st + d / 2;
    }
}


} // namespace

JobKindLoot job_kind_loot(u8 kind) {
    const KindRow& row = kKinds[kind_index(kind)];
    return {row.loot_min, row.loot_max, row.rep};
}

JobScore job_score(const ModState& state, bool led) {
    // Stored levels are capped before use, since front indexes a table that ends at the maximum
    // level.
    const u8 armory = state.upgrades[investment::kArmory] < kInvestmentLevelMax ? state.upgrades[investment::kArmory]
                                                                                : kInvestmentLevelMax;
    const u8 front = state.upgrades[investment::kFrontBusinesses] < kInvestmentLevelMax
                         ? state.upgrades[investment::kFrontBusinesses]
                         : kInvestmentLevelMax;
    JobScore score;
    score.odds_bonus = 5 * armory + morale_odds_step(state.morale);
    // Each garage kind owned adds 3 percent up to 15, so a sixth kind adds nothing. Front level 2
    // with four kinds gives 20 + 12 = 32 percent, or 82 when led.
    const u32 garage = 3u * static_cast<u32>(std::popcount(state.garage & kGarageKindsMask));
    score.score_pct = kFrontBusinessesPct[front] + (garage < 15 ? garage : 15) + (led ? 50 : 0);
    score.led = led;
    return score;
}

u8 op_success_chance(u8 kind, std::span<const Soldier> members, u8 lethality, u8 fence, i32 odds_bonus) {
    if (members.empty())
        return 0;
    kind = kind_index(kind);
    i64 sum = 0;
    for (const Soldier& s : members)
        sum += member_score(kind, s);
    // A lone raider scoring 10, Balanced, with fence 0 and no bonus: 2 * (10 - 26) + 0 + 8 + 52 =
    // 28 percent. The sum is 64-bit and clamped before the cast, so it cannot wrap in the u8.
    const i64 c = i64{odds_bonus} + 2 * (sum + kKinds[kind].kind_term) + kLethalityChance[lethality_index(lethality)] +
                  kFenceChance[fence < kFenceCount ? fence : 0] + 52;
    return static_cast<u8>(c < kChanceMin ? kChanceMin : c > kChanceMax ? kChanceMax : c);
}

PayoutSplit split_job_payout(u32 value, std::span<const Soldier> members, u8 manager_cut) {
    PayoutSplit split;
    const u64 v = value, m = manager_cut;
    if (members.empty()) {
        if (m > 0) {
            const u64 p = m < kPaidPctMax ? m : kPaidPctMax;
            split.paid_pct = static_cast<u8>(p);
            split.manager_share = static_cast<u32>(v * p / 100);
        }
        return split;
    }
    u64 s = m;
    for (const Soldier& member : members)
        s += member.cut;
    split.shares.reserve(members.size());
    // Nobody takes a cut: the members still get their zero entries, and the division by s below is
    // avoided.
    if (s == 0) {
        for (const Soldier& member : members)
            split.shares.push_back({member.id, 0});
        return split;
    }
    // The crew and the manager share about P percent of the value in proportion to their
    // cuts; the boss keeps the rest.
    const u64 p = s < kPaidPctMax ? s : kPaidPctMax;
    // Up to 80 in total, each cut is a plain percent; above that, all shrink in proportion. For a
    // value of 10000 with cuts 50 and 30 and a manager on 20, s is 100 and p is 80: shares of 4000
    // and 2400, the manager 1600, and 2000 left for the boss.
    for (const Soldier& member : members)
        split.shares.push_back({member.id, static_cast<u32>(member.cut * (p * v) / (s * 100))});
    split.manager_share = static_cast<u32>(m * v * p / (s * 100));
    split.paid_pct = static_cast<u8>(p);
    return split;
}

OpOutcome roll_op_outcome(u8 kind, std::span<const Soldier> members, u8 lethality, u8 fence, u8 manager_cut,
                          u32 distance_m, u64 seed, const JobScore& score) {
    kind = kind_index(kind);
    lethality = lethality_index(lethality);
    // r1 decides the win; r2, derived from it, drives the loot or the casualties. Changing the
    // order or the mixing changes the result of every seed.
    const u64 r1 = mix(seed ^ 0xA1B2C3D4E5F60718ull);
    const u64 r2 = mix(r1 + 0x9E3779B97F4A7C15ull);

    OpOutcome out;
    out.alignment_delta = kLethalityAlignment[lethality] + (kind == job_kind::kVipRansomOp ? 8 : 0);
    // A led job gets 100, above the usual maximum, and the remainder below 100 then always passes.
    out.chance = score.led ? 100 : op_success_chance(kind, members, lethality, fence, score.odds_bonus);
    out.success = r1 % 100 < out.chance;

    if (out.success) {
        const KindRow& row = kKinds[kind];
        const u64 base = row.loot_min + (r2 & 0xFFFFFFFFull) % (row.loot_max - row.loot_min + 1);
        // Each member past the first adds 20 percent, up to ten members. The empty check keeps the
        // unsigned size from wrapping at minus one.
        const u64 crew = members.empty() ? 0 : 20 * ((members.size() < 10 ? members.size() : 10) - 1);
        const u64 km4 = 4 * u64{distance_m / 1000};
        const u64 distance = km4 < 40 ? km4 : 40;
        // The bonuses are added together, not compounded. Base 20000 with three members, 2500 m
        // and score_pct 10 gives 100 + 40 + 8 + 10 = 158 percent, so 31600.
        out.loot = sat_cast<u32>(base * (100 + crew + distance + score.score_pct) / 100);
        out.fenced = sat_cast<u32>(u64{out.loot} * fence_price_pct(fence, kind) / 100);
        PayoutSplit split = split_job_payout(out.fenced, members, manager_cut);
        u64 paid = split.manager_share;
        for (const PayoutShare& share : split.shares)
            paid += share.amount;
        out.shares = std::move(split.shares);
        out.manager_share = split.manager_share;
        out.crew_paid = sat_cast<u32>(paid);
        out.boss_share = out.fenced > paid ? static_cast<u32>(out.fenced - paid) : 0;
        out.rep = row.rep;
        out.paid_pct = split.paid_pct;
        return out;
    }

    const u32 killed_pct = kLethalityKilledPct[lethality];
    for (usize i = 0; i < members.size(); ++i) {
        const Soldier& s = members[i];
        // Position and id give each member a separate draw. Its low part decides who is caught,
        // its bits from 16 up whether that means death.
        const u64 m = mix(r2 ^ u64{i} ^ (u64{s.id} * 0x1337CAFEull));
        // The first member never gets away.
        if (i != 0 && m % 100 >= 35)
            continue;
        if ((m >> 16) % 100 < killed_pct) {
            out.casualties.push_back({s.id, 1, 0});
        } else {
            // Stats of 5, 4 and 3 add up to 12: bail is 1440 + 1800 = 3240, or 4940 for an elite.
            const u32 bail = 120u * (u32{s.cmb} + s.stl + s.drv) + (s.elite ? 3500u : 1800u);
            out.casualties.push_back({s.id, 0, bail});
        }
    }
    return out;
}

// total_ops must be the count before this job is added. The product is widened to 64 bits first,
// so it keeps its high bits.
u64 finished_job_seed(u32 total_ops, u64 start_min, u64 now_ms) {
    return (u64{total_ops} * 0x9E3779B9ull) ^ (start_min << 13) ^ now_ms;
}

} // namespace ormel
