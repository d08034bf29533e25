// The fixed tables the mod's jobs read: job and loot kinds, the target districts,
// the fences with their prices, and the investments with their level names and
// effect texts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

namespace job_kind {
inline constexpr u8 kGangBaseRaid = 0;
inline constexpr u8 kJewelryHeist = 1;
inline constexpr u8 kArmoredConvoyHit = 2;
inline constexpr u8 kVipRansomOp = 3;
} // namespace job_kind

// One loot kind per job kind, in the same order.
namespace loot_kind {
inline constexpr u8 kDrugs = 0;
inline constexpr u8 kJewelry = 1;
inline constexpr u8 kMarkedBills = 2;
inline constexpr u8 kRansom = 3;
} // namespace loot_kind

// A district squad jobs are sent to: its short name (the menu's target value, the Ops
// Log), its long name (the dispatch's texts, the managers' reports) and its centre.
struct District {
    u8 target; // 1 to 5; 0 is the map waypoint
    std::string_view name;
    std::string_view long_name;
    float x;
    float y;
};

inline constexpr u8 kWaypointTarget = 0;
inline constexpr District kDistricts[] = {
    {1, "Vice Beach", "Vice Beach Strip", 1353.6f, 888.8f},
    {2, "Port Gellhorn", "Port Gellhorn Docks", -6500.6f, 3967.7f},
    {3, "Starfish Isl.", "Starfish Island Estates", 772.6f, 511.7f},
    {4, "Leonida Keys", "Leonida Keys Highway", -2609.0f, -6326.3f},
    {5, "Little Cuba", "Little Cuba Warehouse", -1197.4f, 93.7f},
};

// The district of a target number 1 to 5, none for any other.
const District* district_of(u8 target);
// The districts a job kind may be sent to, in target order (empty for an unknown kind).
std::span<const u8> districts_for_job(u8 job_kind);

inline constexpr u8 kFenceCount = 5;
// A fence above 4 names and prices like fence 0.
u32 fence_price_pct(u8 fence, u8 loot_kind);
std::string_view fence_name(u8 fence, u8 loot_kind);
// "Tyrone (130%, risky)".
std::string fence_label(u8 fence, u8 loot_kind);
// Whether a loot kind takes that fence: Ransom takes 0 to 2 only.
bool fence_accepts(u8 fence, u8 loot_kind);
// The four fence choices (Drugs, Jewelry, Marked Bills, Ransom) from one value: each the
// value where its loot kind takes it, else 1.
void fence_choices_from(u8 value, u8 (&out)[4]);

namespace investment {
inline constexpr u8 kArmory = 0;
inline constexpr u8 kIntelNetwork = 1;
inline constexpr u8 kFrontBusinesses = 2;
} // namespace investment
inline constexpr u8 kInvestmentLevelMax = 3;

// A level above 3 counts as 3; an index above 2 is the Front Businesses line.
std::string_view investment_level_name(u8 index, u8 level);
std::string investment_effect_text(u8 index, u8 level);

} // namespace ormel
