// The rules of a job the boss leads on site that need no game: how many guards and where
// they stand, where the crew's rows are, how a fight ends, and what calling it off costs.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr float kLedSetupRadiusM = 140.0f;
inline constexpr u64 kLedSetupWindowMs = 30000;
inline constexpr float kLedGangScanRadiusM = 90.0f;
inline constexpr u64 kLedRescanEveryMs = 5000;
inline constexpr float kLedWinRadiusM = 180.0f;
inline constexpr float kLedBossLeavesM = 400.0f;
inline constexpr u64 kLedFightLimitMs = 600000;
inline constexpr u64 kLedCallOffMs = 240000;
inline constexpr u32 kLedCallOffPayPerCrew = 400;
inline constexpr u32 kLedCrewMax = 10;
inline constexpr u32 kLedGuardsMax = 10;
inline constexpr u32 kLedWinRepBonus = 15;
inline constexpr u32 kLedScoreBonusPct = 50;

struct PlanePoint {
    float x = 0;
    float y = 0;

    bool operator==(const PlanePoint&) const = default;
};

// min(crew / 2 + 6 - r, 10), r = 1 at a gang base.
u32 led_guard_count(u64 crew, bool gang_base);

// Guard i of n on its ring (6, 10 or 14 m) around the site, at i / n of a full turn.
PlanePoint led_guard_place(u32 i, u32 n, PlanePoint site);

// Crew member j's row place beside and behind the boss, before the turn: pairs left and
// right, 2.2 m apart and 2.2 m further back each pair.
PlanePoint led_row_offset(u64 j);

// The offset turned by the heading around the point.
PlanePoint turned_around(PlanePoint centre, PlanePoint offset, float heading);

enum class LedEnd : u8 { Going, Won, BossDown, BossLeft, DraggedOn, CalledOff };

struct LedFightReading {
    bool engaged = false;
    bool enemy_near_site = false; // a live enemy within 180 m of the site
    bool boss_alive = true;
    float boss_site_distance = 0; // 2D, metres
    u64 since_setup_ms = 0;
};

// Won, then the boss down, then the boss gone, then the fight too long, then nothing
// happening too long.
LedEnd led_job_end(const LedFightReading& r);

// The loss reason the player reads; empty for the other ends.
const char* led_loss_reason(LedEnd end);

// $400 a crew member, at most what the wallet and the Safe hold together.
u32 led_call_off_pay(u64 crew, u64 cash_and_safe);

} // namespace ormel
