/*
 * Works out what the planned job would bring without starting it: the crew, odds, distance,
 * duration, loot value and its split. The state is only read, and the crew and duration come from
 * the same pick_squad and job_duration_min that the dispatch uses.
 */
#include "vellmark/jobs/dispatch_preview.h"

#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/roster.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr u64 kBonusPerKmPct = 4;
constexpr u64 kDistanceBonusMaxPct = 40;
constexpr u64 kBonusPerExtraMemberPct = 20;


} // namespace

std::string_view job_loot_text(u8 kind) {
    switch (kind) {
    case job_kind::kJewelryHeist: return "High-value jewelry";
    case job_kind::kArmoredConvoyHit: return "Marked bills";
    case job_kind::kVipRansomOp: return "VIP ransom";
    default: return "Drugs & cash";
    }
}

DispatchPreview dispatch_preview(const ModState& state) {
    DispatchPreview p;
    // Brought into range first, because the kind indexes the fences on the next line.
    p.kind = state.dispatch_kind < kJobKinds ? state.dispatch_kind : job_kind::kGangBaseRaid;
    p.fence = state.fences[p.kind];
    for (const Soldier& s : state.soldiers)
        if (s.status.is(SoldierStatus::Kind::Available))
            ++p.available;
    const std::vector<u32> ids = pick_squad(state.soldiers, state.squad_size);
    p.squad = collect_crew_by_ids(state.soldiers, ids);
    p.score = job_score(state, false);
    p.chance = op_success_chance(p.kind, p.squad, state.lethality, p.fence, p.score.odds_bonus);
    p.distance_m = target_distance_m(state, state.dispatch_target);
    p.duration_min = job_duration_min(state, p.kind, p.distance_m, false);

    // Only whole kilometres count: 3900 m gives 3 * 4 = 12 percent, and the cap is reached at 10
    // km.
    const u64 km_bonus = kBonusPerKmPct * (p.distance_m / 1000);
    p.distance_bonus_pct = static_cast<u32>(km_bonus < kDistanceBonusMaxPct ? km_bonus : kDistanceBonusMaxPct);
    const JobKindLoot loot = job_kind_loot(p.kind);
    // The test keeps an empty squad from wrapping the unsigned subtraction.
    const u64 extra_members = p.squad.size() > 1 ? p.squad.size() - 1 : 0;
    // The bonuses are added together, not compounded: 12 for distance, no score and three members
    // make 152 percent, so a mean of 10000 becomes 15200 before the fence's percentage.
    const u64 pct = 100 + p.distance_bonus_pct + p.score.score_pct + kBonusPerExtraMemberPct * extra_members;
    const u64 mean = (u64{loot.loot_min} + loot.loot_max) / 2;
    p.value = sat_cast<u32>(mean * pct / 100 * fence_price_pct(p.fence, p.kind) / 100);

    const PayoutSplit split = split_job_payout(p.value, p.squad, 0);
    u64 crew = 0;
    for (const PayoutShare& share : split.shares)
        crew += share.amount;
    p.crew_total = sat_cast<u32>(crew);
    p.paid_pct = split.paid_pct;
    // The comparison keeps the unsigned subtraction from wrapping if the shares exceed the value.
    p.boss_part = p.value > p.crew_total ? p.value - p.crew_total : 0;
    return p;
}

} // namespace ormel
