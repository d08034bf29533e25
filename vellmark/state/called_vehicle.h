// A called gang vehicle and its ride, with the two watchdog records the ride machine steps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/game/world/blips.h" // MapPoint

namespace ormel {

inline constexpr u64 kGarageKinds = 11;

enum class RideStage : u8 {
    Loading = 0,
    Seating = 1,
    Driving = 2,
    Waiting = 3,
    Taxi = 4,
    Skipping = 5,
    Arrived = 6,
    AtAirstrip = 7,
    Parked = 8,
    Fled = 9,
};

// The stage's name as logs and reports print it.
constexpr std::string_view ride_stage_name(RideStage stage) {
    constexpr std::string_view kNames[] = {"Loading",  "Seating", "Driving",    "Waiting", "Taxi",
                                           "Skipping", "Arrived", "AtAirstrip", "Parked",  "Fled"};
    const u8 i = static_cast<u8>(stage);
    return i < 10 ? kNames[i] : "Loading";
}

enum class WatchdogResult : u8 { Ok = 0, Stalled = 1, TimedOut = 2 };

struct ApproachWatch {
    std::optional<Vec3> progress_ref;
    u64 stuck_since_ms = 0; // 0 = none
    u64 last_reissue_ms = 0;
    float best_distance = 0; // metres, 0 = none yet
    u8 reissues = 0;         // saturates at 255

    bool operator==(const ApproachWatch&) const = default;
};

struct ProgressWatch {
    u64 start_ms = 0; // 0 = not started
    u64 last_progress_ms = 0;
    float best_height = 0;

    bool operator==(const ProgressWatch&) const = default;
};

struct StillPoint {
    Vec3 point;
    u64 since_ms = 0;

    bool operator==(const StillPoint&) const = default;
};

// Where the helicopter landing orders stand: the high approach, the descent, the
// touchdown with the game's landing mission (and when that was last ordered).
enum class LandingPhase : u8 { Approach = 0, Descend = 1, Touchdown = 2 };
struct LandingOrders {
    LandingPhase phase = LandingPhase::Approach;
    u64 touchdown_at = 0;

    bool operator==(const LandingOrders&) const = default;
};

// Times are frame-clock milliseconds, 0 = not set.
struct CalledVehicle {
    std::optional<Handle> vehicle;
    std::optional<Handle> driver;
    bool driver_pending = false;
    std::string driver_model;
    std::optional<StillPoint> still_point;
    std::optional<u64> ride_started;
    std::vector<Vec3> detour_points; // next one first
    std::optional<u32> blip;
    std::optional<Vec3> progress_ref;
    std::optional<Vec3> skip_target;
    std::optional<Vec3> placed_at;
    std::optional<Vec3> leg;
    std::optional<Vec3> landing_spot;
    std::optional<float> climb_z;
    ApproachWatch approach_watch;
    ProgressWatch landing_watch;
    LandingOrders landing_orders; // cleared together with landing_watch
    u64 kind = 0;                 // garage kind 0 to 10; one vehicle per kind
    u64 model = 0;
    u64 created_at = 0; // also the seed of the ride's request draws
    u64 stage_since = 0;
    u64 last_order_at = 0; // 0 forces a new order
    u64 boss_away_since = 0;
    u64 trouble_since = 0;
    u64 trouble_seen_at = 0;
    u64 landing_checked_at = 0;
    u64 bail_out_at = 0;
    u64 partner_board_since = 0;
    u64 climb_started_at = 0;
    std::optional<MapPoint> ride_waypoint;
    std::optional<MapPoint> used_waypoint;
    std::optional<MapPoint> landing_waypoint;
    Vec3 point;
    bool notice_shown = false;
    bool painted = false;
    bool settled_logged = false;
    bool greeted = false;
    bool prompted = false;
    bool complained = false;
    bool drop_off_pending = false;
    bool handed_over = false;
    u8 bail_out_phase = 0;
    RideStage stage = RideStage::Loading;
    u8 stall_count = 0; // saturates at 255
};

// Bookkeeping of the 100 ms vehicle-stop task between its runs; the task brings its fields.
struct StopMemo {
    bool operator==(const StopMemo&) const = default;
};

} // namespace ormel
