// The texts the Crew menu's pages share, and the phone shows too: the morale and
// alignment labels, the lethality names, on/off and the time left of a job.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// Below 25 "Mutinous", below 45 "Unhappy", below 65 "Steady", below 85 "Loyal", else
// "Fanatical".
std::string_view morale_label(u8 morale);
// Below -59 "Ghost Professional", below -19 "Professional", below 20 "Pragmatic", below
// 60 "Ruthless", else "Apex Warlord".
std::string_view alignment_label(i32 alignment);
// 0 "Low / Non-Lethal", 1 "Balanced", 2 "High Lethality"; any other value reads as the
// jobs read it, Balanced.
std::string_view lethality_name(u8 lethality);
std::string_view on_off(bool on);
// A manager's order: "Idle", "Runs Gang Raids" .. "Runs Ransom Ops", "Recruiter"; any
// other role reads as idle.
std::string_view manager_role_name(u8 role);
// "Drugs", "Jewelry", "Marked Bills", "Ransom"; any other kind reads as Drugs.
std::string_view loot_kind_name(u8 loot);
// Job minutes from `now_min` to `end_min`, 0 once it has passed.
u64 minutes_left(u64 end_min, u64 now_min);

} // namespace ormel
