// The next squad job as it would go if sent now: the squad, the odds, the duration, the
// expected score and its split. The Dispatch page and the phone show it; every figure
// comes from the operations the job itself uses.
#pragma once

#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

struct DispatchPreview {
    u8 kind = 0;                // the planned kind, 0 to 3
    u8 fence = 1;               // the fence choice for its loot kind
    std::vector<Soldier> squad; // the first Available soldiers, at most the squad size
    usize available = 0;        // Available soldiers in the roster
    JobScore score;             // asked as for a job the boss does not lead
    u8 chance = 0;              // percent; 0 without a squad
    u32 distance_m = 0;         // to the planned target
    u64 duration_min = 0;       // job minutes, as a job without a manager runs
    u32 distance_bonus_pct = 0; // 4 a whole kilometre, at most 40
    u32 value = 0;              // the expected score: the mean loot, its bonuses and the fence
    u32 crew_total = 0;         // the squad's shares of it
    u8 paid_pct = 0;            // the percent paid out to the squad
    u32 boss_part = 0;          // what is left for the boss
};

DispatchPreview dispatch_preview(const ModState& state);

// "Drugs & cash", "High-value jewelry", "Marked bills", "VIP ransom"; an unknown kind reads
// as a raid.
std::string_view job_loot_text(u8 kind);

} // namespace ormel
