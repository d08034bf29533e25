// How a squad job turns out: the organisation's score, the success chance, the roll,
// the loot and its split between crew, manager and boss, and on a loss who was hit.
// Pure: everything comes in through the arguments and one seed.
#pragma once

#include <span>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct ModState;
struct Soldier;

struct JobScore {
    i32 odds_bonus = 0; // percentage points on the success chance
    u32 score_pct = 0;  // percent on a won job's loot
    bool led = false;   // the boss led it and won on site

    bool operator==(const JobScore&) const = default;
};

struct PayoutShare {
    u32 soldier = 0;
    u32 amount = 0;

    bool operator==(const PayoutShare&) const = default;
};

struct PayoutSplit {
    std::vector<PayoutShare> shares; // one per member, in member order
    u32 manager_share = 0;
    u8 paid_pct = 0; // crew and manager together, at most 80

    bool operator==(const PayoutSplit&) const = default;
};

struct Casualty {
    u32 soldier = 0;
    u32 killed = 0; // 1 killed in action, 0 jailed
    u32 bail = 0;   // dollars, when jailed

    bool operator==(const Casualty&) const = default;
};

struct OpOutcome {
    std::vector<PayoutShare> shares;  // empty on a loss
    std::vector<Casualty> casualties; // empty on a win
    u32 loot = 0;
    u32 fenced = 0; // what the fence pays: the job's score
    u32 manager_share = 0;
    u32 crew_paid = 0;  // the shares and the manager's
    u32 boss_share = 0; // fenced less crew_paid
    u32 rep = 0;
    i32 alignment_delta = 0; // on a win and a loss alike
    bool success = false;
    u8 chance = 0;
    u8 paid_pct = 0;

    bool operator==(const OpOutcome&) const = default;
};

inline constexpr u8 kPaidPctMax = 80;
inline constexpr u8 kChanceMin = 15;
inline constexpr u8 kChanceMax = 95;

JobScore job_score(const ModState& state, bool led);

// A kind's base loot range and the Rep a win earns; an unknown kind reads as a raid.
struct JobKindLoot {
    u32 loot_min = 0;
    u32 loot_max = 0;
    u32 rep = 0;
};
JobKindLoot job_kind_loot(u8 kind);

// 0 with no members; else clamped to 15..95.
u8 op_success_chance(u8 kind, std::span<const Soldier> members, u8 lethality, u8 fence, i32 odds_bonus);

PayoutSplit split_job_payout(u32 value, std::span<const Soldier> members, u8 manager_cut);

OpOutcome roll_op_outcome(u8 kind, std::span<const Soldier> members, u8 lethality, u8 fence, u8 manager_cut,
                          u32 distance_m, u64 seed, const JobScore& score);

// The seed the tick resolves a finished job with.
u64 finished_job_seed(u32 total_ops, u64 start_min, u64 now_ms);

} // namespace ormel
