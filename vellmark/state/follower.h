// A ped following the boss: a backup soldier or a member of a led job's squad.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

namespace follower_kind {
inline constexpr u64 kBackup = 0;
inline constexpr u64 kLedJobSquad = 1;
} // namespace follower_kind

enum class BackupActivity : u8 { Following = 0, Waiting = 1, Riding = 2, Fighting = 3 };

// Which led job a squad member belongs to: the job's start minute and first crew id, the
// pair that names one job under way.
struct LedJobRef {
    u64 start_min = 0;
    u32 first_crew_id = 0;

    bool operator==(const LedJobRef&) const = default;
};

inline constexpr u8 kFollowerSeatRetriesMax = 5;

struct Follower {
    u64 kind = follower_kind::kBackup;
    std::optional<LedJobRef> led_job;
    std::optional<u32> marker; // blip id
    Handle ped;
    u64 since_ms = 0;
    u64 slot = 0; // formation slot 0 to 2
    u32 soldier_id = 0;
    BackupActivity activity = BackupActivity::Following;
    u8 seat_retries = 0; // at most 5

    bool operator==(const Follower&) const = default;
};

} // namespace ormel
