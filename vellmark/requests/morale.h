// Crew morale after a job, with the soldier who walks off when it runs low, and the
// party, funerals and family fund that keep it up.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/context.h"

namespace ormel {

struct ModState;

inline constexpr u8 kWalkOffMorale = 60;
inline constexpr i64 kMoraleWin = 2;
inline constexpr i64 kMoraleLoss = -3;
inline constexpr i64 kMoralePerLost = -6;
inline constexpr i64 kMoraleWalkOff = -5;

// Percent chance that a soldier of a won job walks off: (60 - morale) / 4, halved with
// the family fund.
u32 walk_off_chance_pct(u8 morale, bool fund_on);

// Morale moves after a job (+2 a win, -3 a loss, -6 per soldier lost); after a win with
// a crew, a soldier of it may walk off. The text for the player when one did.
std::optional<std::string> morale_after_job(ModState& state, std::span<const u32> crew, bool success, u32 lost,
                                            u64 seed);

inline constexpr i64 kPartyMorale = 30;
inline constexpr u64 kPartyGapMin = 1440;
inline constexpr u64 kFundBillGapMin = 10080;
inline constexpr float kCrewNearM = 25.0f;

struct FuneralTier {
    std::string_view name;
    u32 cost;
    i64 morale;
};
inline constexpr FuneralTier kFuneralTiers[3] = {
    {"Simple burial", 50000, 8}, {"Church service", 150000, 15}, {"Procession", 400000, 25}};

} // namespace ormel
