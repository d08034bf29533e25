// Squad job dispatch: the crew picked for a job, the target's check by job kind, the
// duration on the job clock and the job put under way, with the texts the player reads.
// What the check asks of the game world comes through DispatchWorld.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/game/world/blips.h" // MapPoint
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

inline constexpr u64 kSquadSizeMax = 10;

// The names of the districts a kind may go to, joined by ", ".
std::string dispatch_target_names(u8 kind);

// The first `squad_size` Available soldiers in roster order (0 counts as 1, more than 10
// as 10).
std::vector<u32> pick_squad(std::span<const Soldier> roster, u64 squad_size);

// Job minutes: the trip (shortened by the garage), the time on site (shortened by the
// Intel Network), half again for a manager's job, scaled by the mission time percent;
// at least 10.
u64 job_duration_min(const ModState& state, u8 kind, u32 distance_m, bool managed);

// "3h 40m".
std::string job_duration_text(u64 minutes);

struct JobManager {
    u32 id = 0;
    u8 cut = 0;
};

// Marks the crew on the job and appends it; answers the duration. Shows, logs and saves
// nothing.
u64 start_job(ModState& state, u8 kind, std::string label, u32 distance_m, std::vector<u32> crew,
              std::optional<JobManager> manager, std::optional<MapPoint> led_target);

// What the target check asks of the game world.
class DispatchWorld {
public:
    // The game's height function at (x, y), as it answers.
    virtual float ground_height(float x, float y) = 0;
    // The water surface under a probe point; none when the probe fails or finds none.
    virtual std::optional<float> water_height(Vec3 probe) = 0;
    virtual std::optional<Vec3> boss_position() = 0;
    virtual u32 gang_members_near(Vec3 point, float radius) = 0;
    // The nearest road node (node type 1); none when there is none.
    virtual std::optional<Vec3> nearest_road_node(Vec3 point) = 0;

protected:
    ~DispatchWorld() = default;
};

struct TargetCheck {
    std::string refusal;       // empty: it goes
    bool note_hangout = false; // a live scan found the gang: remember the waypoint
};

// The check of a waypoint target: the snap to an allowed district, the water, and the
// kind's own test.
TargetCheck check_waypoint_target(u8 kind, MapPoint waypoint, std::span<const MapPoint> hangouts, DispatchWorld& world);

// The outcome of one dispatch as the player sees it.
struct DispatchOutcome {
    bool started = false;
    std::string notification;
    std::string subtitle;         // for 6000 ms
    std::vector<std::string> log; // lines for the log
    bool note_hangout = false;
    std::optional<MapPoint> led_target; // the led job's target (blip and waypoint go there)
    std::vector<u32> led_squad;         // the first ten of the crew, for a led job
};

// The player's dispatch on the state's plan. The snapshot of waypoint and player position
// is the caller's (it feeds the distances); the caller saves when a job started.
DispatchOutcome dispatch_squad_on(ModState& state, DispatchWorld& world);

} // namespace ormel
