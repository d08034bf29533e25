/*
 * Turns a target into the order that suits the vehicle class and reports whether it was placed.
 * Boats and cars get a single order per call, while helicopters go through a small state machine
 * whose phase and touchdown time live in the caller's LandingOrders. That same object has to be
 * passed on every call for one landing, because the touchdown hold and the re-order timer depend
 * on it. Each helicopter call works from the current position and gives at most one flight or
 * landing order.
 */
#include "vellmark/vehicles/drive_orders.h"

#include <optional>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/vehicles.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/tasks/tasks.h"
#include "vellmark/vehicles/ring_geometry.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {

namespace gb = game_build;

namespace {

constexpr float kBoatSpeed = 14.0f;
constexpr float kCarSpeed = 17.0f;

constexpr float kBlindLandSpeed = 4.0f;
constexpr float kRoofAboveM = 8.0f;
constexpr float kTouchdownHoldM = 70.0f;
constexpr u64 kTouchdownReorderMs = 8000;
constexpr float kReorderRoofSpeed = 1.5f;
constexpr float kReorderSpeed = 4.5f;
constexpr float kDescendWithinM = 55.0f;
constexpr float kRoofTouchdownOverM = 8.0f;
constexpr float kRoofTouchdownSpeedLimit = 2.5f;
constexpr float kRoofTouchdownSpeed = 1.5f;
constexpr float kTouchdownWithinM = 22.0f;
constexpr float kTouchdownOverM = 28.0f;
constexpr float kTouchdownSpeed = 5.5f;
constexpr float kRoofFinalAboveM = 1.5f;
constexpr float kRoofFinalSpeed = 2.0f;
constexpr float kDescendAboveM = 6.0f;
constexpr float kRoofDescendDropM = 18.0f;
constexpr float kRoofDescendSpeed = 6.0f;
constexpr float kDescendSpeed = 14.0f;
constexpr float kApproachFarM = 140.0f;
constexpr float kApproachFarSpeed = 32.0f;
constexpr float kApproachSpeed = 20.0f;
constexpr float kRoofApproachAboveM = 45.0f;
constexpr float kApproachAboveM = 24.0f;
constexpr float kApproachAboveGroundM = 22.0f;

// An error and a plain refusal both count as no order.
bool placed(const Result<bool>& r) { return r.is_ok() && r.value(); }

// Gives 0 when the stored time is ahead of the clock, where the unsigned subtraction would wrap to
// a huge wait and force a re-order.
u64 elapsed(u64 now, u64 since) { return now > since ? now - since : 0; }

bool land(const CallCtx& ctx, const Ped& pilot, const Vehicle& heli, const Vec3& target, float speed) {
    return placed(heli_fly_to_and_land(ctx.context, pilot, heli, target, speed));
}

bool fly(const CallCtx& ctx, const Ped& pilot, const Vehicle& heli, const Vec3& target, float z, float speed,
         i32 flags) {
    return placed(heli_fly_to(ctx.context, pilot, heli, {target.x, target.y, z}, speed, flags));
}

// The ground under the helicopter as the terrain function answers; the target's height
// where it has no answer, and never below sea level.
float ground_under(const Vec3& at, const Vec3& target) {
    const float g = terrain_height(at.x, at.y).value_or(target.z);
    return g < 0 ? 0.0f : g;
}

} // namespace

bool issue_drive_order(const CallCtx& ctx, const Ped& driver, const Vehicle& vehicle, VehicleClass vehicle_class,
                       const Vec3& target, float stop_range, LandingOrders& landing) {
    switch (vehicle_class) {
    case VehicleClass::Boat: return placed(boat_drive_to(ctx.context, driver, vehicle, target, kBoatSpeed, stop_range));
    // Reports true whatever became of the flight order, since a held touchdown rightly gives none.
    case VehicleClass::Helicopter: heli_descend_touchdown(ctx, driver, vehicle, target, landing); return true;
    default: break;
    }
    // Only an answer of false leads to the plain drive task below; an error ends the attempt.
    Result<bool> order = drive_to_point(ctx.context, driver, vehicle, target, kCarSpeed, stop_range,
                                        gb::kStyleDriveOrder);
    if (order.is_error())
        return false;
    if (order.value())
        return true;
    return task_drive_to(driver, vehicle, target, kCarSpeed, gb::kStyleOrderFallback, stop_range).is_ok();
}

void heli_descend_touchdown(const CallCtx& ctx, const Ped& pilot, const Vehicle& helicopter, const Vec3& target,
                            LandingOrders& landing) {
    Result<Vec3> position = vehicle_position(helicopter);
    if (position.is_error()) {
        // Without a position no distance can be judged, so landing is ordered directly and slowly.
        // Entering Touchdown here also starts the timer for the later calls that can read it.
        landing = {LandingPhase::Touchdown, ctx.now};
        land(ctx, pilot, helicopter, target, kBlindLandSpeed);
        return;
    }
    const Vec3 at = position.value();
    const float d = math::distance_2d(at, target);
    const float over = at.z - target.z;
    const std::optional<float> around = ground_height_around(target);
    // A spot at height 30 with ground at 20 around it is a roof; at 28 it is not. When the ground
    // around is unknown, it is treated as open ground.
    const bool roof = around && target.z > *around + kRoofAboveM;

    if (landing.phase == LandingPhase::Touchdown) {
        // The hold reaches to 70 m although descent begins at 55 m, so a little drift does not
        // break off a landing under way.
        if (d <= kTouchdownHoldM) {
            if (elapsed(ctx.now, landing.touchdown_at) >= kTouchdownReorderMs) {
                // Restarts the wait, so the landing order is repeated once per interval and not on
                // every call after the first 8 seconds.
                landing.touchdown_at = ctx.now;
                log_fmt("vellmark: heli touchdown re-order (flat {:.1} m, over {:.1} m, roof {})", d, over, roof);
                land(ctx, pilot, helicopter, target, roof ? kReorderRoofSpeed : kReorderSpeed);
            }
            return;
        }
        // Drifted too far off: control falls through and a new approach is ordered in this same
        // call.
        landing.phase = LandingPhase::Approach;
    }

    if (d <= kDescendWithinM) {
        bool touchdown = false;
        float touchdown_speed = kTouchdownSpeed;
        if (roof) {
            Result<float> speed = entity_speed(helicopter);
            // An unreadable speed counts as too fast, so a roof touchdown waits for a known slow
            // speed.
            touchdown = over <= kRoofTouchdownOverM && speed.is_ok() && speed.value() <= kRoofTouchdownSpeedLimit;
            touchdown_speed = kRoofTouchdownSpeed;
        } else {
            // Open ground asks for nearness and height only, whatever the speed.
            touchdown = d <= kTouchdownWithinM && over <= kTouchdownOverM;
        }
        if (touchdown) {
            landing = {LandingPhase::Touchdown, ctx.now};
            log_fmt("vellmark: heli entering Touchdown (flat {:.1} m, over {:.1} m, roof {})", d, over, roof);
            land(ctx, pilot, helicopter, target, touchdown_speed);
            return;
        }
        // Guards only the phase change and its log line; the flight order below is given again on
        // each call.
        if (landing.phase != LandingPhase::Descend) {
            landing.phase = LandingPhase::Descend;
            log_fmt("vellmark: heli entering Descend (flat {:.1} m, over {:.1} m, roof {})", d, over, roof);
        }
        // Low over a roof but not yet slow enough: it is sent slowly to 1.5 m above the spot,
        // until the speed test above lets the touchdown begin.
        if (roof && over <= kRoofTouchdownOverM) {
            fly(ctx, pilot, helicopter, target, target.z + kRoofFinalAboveM, kRoofFinalSpeed, gb::kFlightFlagsDescend);
            return;
        }
        float z = target.z + kDescendAboveM;
        // Limits each order to 18 m of descent. For a roof at 100 and a helicopter at 140 it aims
        // for 122, and later calls step down to 106.
        if (roof)
            z = higher_of(z, at.z - kRoofDescendDropM);
        fly(ctx, pilot, helicopter, target, z, roof ? kRoofDescendSpeed : kDescendSpeed, gb::kFlightFlagsDescend);
        return;
    }

    landing.phase = LandingPhase::Approach;
    const float speed = d > kApproachFarM ? kApproachFarSpeed : kApproachSpeed;
    // A roof approach never orders a height below the current one. Over open ground the higher
    // need wins: a target at 10 with ground at 40 under the helicopter gives 62, not 34, so rising
    // land on the way is cleared.
    const float z = roof ? higher_of(target.z + kRoofApproachAboveM, at.z)
                         : higher_of(target.z + kApproachAboveM, ground_under(at, target) + kApproachAboveGroundM);
    fly(ctx, pilot, helicopter, target, z, speed, gb::kFlightFlagsApproach);
}

} // namespace ormel
