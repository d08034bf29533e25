/*
 * Helps called vehicles through a ride: judging arrival, noticing trouble, finding a place to let
 * the boss out, seating a partner, sending the vehicle off and removing it. The functions don't
 * call one another in sequence; the caller decides the order and passes in positions, entities or
 * the vehicle's record. Handles in a record are turned into entities at the moment of use, since
 * the vehicle or its driver may be gone by then. Where a game read fails, the function falls back
 * to a plain default or gives up without an error to the caller.
 */
#include "vellmark/vehicles/ride_support.h"

#include <vector>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/vehicles.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/fast_atan2.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/ground.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/ring_geometry.h"
#include "vellmark/vehicles/seat_pickers.h"
#include "vellmark/vehicles/usable_seats.h"
#include "vellmark/vehicles/vehicle_services.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace ormel {

namespace gb = game_build;

namespace {

constexpr float kArrivedFlatM = 18.0f;
constexpr float kArrivedHeightM = 4.0f;
constexpr float kStillFlatM = 5.0f;
constexpr float kStillHeightM = 3.0f;

constexpr float kWantedWithinM = 150.0f;
constexpr float kFightWithinM = 35.0f;
constexpr usize kFightersForAFight = 2;

constexpr float kParkedNearM = 20.0f;
constexpr float kParkedFarM = 60.0f;
constexpr float kParkedHeightM = 4.0f;
constexpr float kParkedSpeed = 1.0f;
constexpr float kBehindParkedM = 7.0f;
constexpr float kBehindGroundM = 1.5f;
constexpr float kDropAboveGroundM = 0.5f;
constexpr float kDropRadii[] = {18, 25, 32, 12};
constexpr u32 kDropHeadings = 12;
constexpr float kDropHeightM = 3.0f;
constexpr float kFlatSideX = 2.5f;
constexpr float kFlatSideY = 3.0f;
constexpr float kFlatWithinM = 0.8f;

constexpr float kAwayM = 900.0f;
constexpr float kAwayBoatSpeed = 20.0f;
constexpr float kAwayBoatStopM = 10.0f;
constexpr float kAwayFlyAboveM = 80.0f;
constexpr float kAwayFlySpeed = 40.0f;
constexpr float kAwayCarSpeed = 30.0f;
constexpr float kAwayCarStopM = 10.0f;

constexpr float kTestDriveStopM = 8.0f;

// Within the limit; a distance that is not a finite positive number counts as within.
bool flat_within(float d, float limit) { return !(math::finite(d) && d > 0) || d <= limit; }

// Height is checked apart from the flat distance, so a vehicle on a bridge 6 m above the goal has
// not arrived even when it is right over it.
bool within(const Vec3& a, const Vec3& b, float flat, float height) {
    return flat_within(math::distance_2d(a, b), flat) && abs_f(a.z - b.z) <= height;
}

std::optional<u64> boss_vehicle_object() {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return std::nullopt;
    Result<std::optional<Vehicle>> in = ped_vehicle(*boss);
    if (in.is_error() || !in.value())
        return std::nullopt;
    return in.value()->object();
}

// The question is put at the ground's height, so water lying over that ground makes the place wet.
bool dry(float x, float y, float z) { return !water_surface_at({x, y, z}); }

std::string status_debug(const Status& s) { return s.is_ok() ? std::string("Ok(())") : format("Err({:?})", s.error()); }

} // namespace

Arrival classify_arrival(const Vec3& position, const Vec3& reference, const Vec3& goal) {
    if (within(position, goal, kArrivedFlatM, kArrivedHeightM))
        return Arrival::Arrived;
    // This compares the goal with the reference and leaves the current position out. It comes
    // second, so a vehicle already at the goal is reported as arrived even when the reference is
    // there too.
    if (within(goal, reference, kStillFlatM, kStillHeightM))
        return Arrival::NoProgress;
    return Arrival::Moving;
}

std::optional<std::string_view> trouble_near_vehicle(ModCell& context, const Ped& boss, const Vec3& boss_position,
                                                     const Vehicle& vehicle, const Ped& driver) {
    Result<Vec3> at = vehicle_position(vehicle);
    if (at.is_error())
        return std::nullopt;
    // A wanted level matters just while the vehicle is within 150 m of the boss, and it is
    // reported ahead of any fight.
    if (math::distance(at.value(), boss_position) <= kWantedWithinM) {
        Result<u32> wanted = wanted_level(boss);
        if (wanted.is_ok() && wanted.value() > 0)
            return "wanted";
    }
    Result<std::vector<Ped>> near = peds_near(at.value(), kFightWithinM);
    if (near.is_error())
        return std::nullopt;
    usize fighters = 0;
    for (const Ped& p : near.value()) {
        if (p == boss || p == driver || !entity_alive(p) || !ped_in_combat_with(context, p, std::nullopt))
            continue;
        // One ped fighting the driver or the boss is enough. Fights among others need two such
        // peds, so a lone brawler passing by doesn't count.
        if (ped_in_combat_with(context, p, driver) || ped_in_combat_with(context, p, boss))
            return "a fight";
        ++fighters;
    }
    if (fighters >= kFightersForAFight)
        return "a fight";
    return std::nullopt;
}

std::optional<DropOff> drop_off_point_near(const Vec3& point) {
    // The boss's own vehicle must not serve as the parked one, or the spot would be picked behind
    // the vehicle he is sitting in.
    const std::optional<u64> own = boss_vehicle_object();
    std::optional<DropOff> best;
    float best_d = 0;
    for (const Vehicle& v : all_vehicles()) {
        if ((own && v.object() == *own) || !entity_alive(v))
            continue;
        Result<Vec3> at = vehicle_position(v);
        if (at.is_error())
            continue;
        const Vec3 p = at.value();
        const float d = math::distance(p, point);
        // The range applies to the parked vehicle, not to the spot behind it. The negated
        // comparisons also drop distances that are not a number.
        if (!(d >= kParkedNearM && d <= kParkedFarM) || !(abs_f(p.z - point.z) <= kParkedHeightM))
            continue;
        Result<float> speed = entity_speed(v);
        // A vehicle whose speed can't be read is treated as parked.
        if (speed.is_ok() && speed.value() > kParkedSpeed)
            continue;
        Result<float> heading = vehicle_heading(v);
        const float h = heading.is_ok() ? heading.value() : 0.0f;
        // At heading 0 the spot is 7 m towards lower y, and at a quarter turn 7 m towards higher
        // x, which is behind the vehicle. An unreadable heading counts as 0.
        const float x = p.x + kBehindParkedM * fast_sin(h), y = p.y - kBehindParkedM * fast_cos(h);
        const float ground = ground_z_at(x, y, p.z);
        // Ground more than 1.5 m above or below the parked vehicle means a ledge or a drop behind
        // it.
        if (!(abs_f(ground - p.z) <= kBehindGroundM) || !dry(x, y, ground))
            continue;
        const Vec3 spot{x, y, ground + kDropAboveGroundM};
        const float spot_d = math::distance(spot, point);
        if (best && !(spot_d < best_d))
            continue;
        // The spot takes over the parked vehicle's heading, so the arriving one lines up behind
        // it. Among several, the spot nearest the point wins, and an equal distance keeps the
        // earlier one.
        best = DropOff{spot, h};
        best_d = spot_d;
    }
    if (best)
        return best;
    // Without a usable parked vehicle, the first flat, dry ring point is taken with no comparison.
    // The 12 m ring comes last, so the closest places are used when the wider rings have failed.
    for (float r : kDropRadii) {
        for (u32 k = 0; k < kDropHeadings; ++k) {
            const Vec3 p = ring_point(point, r, ring_heading(k, kDropHeadings));
            const float ground = ground_z_at(p.x, p.y, point.z);
            if (!(abs_f(ground - point.z) <= kDropHeightM) || !dry(p.x, p.y, ground))
                continue;
            // The sides follow the world's axes, not a heading. Their z is unused, as the ground
            // is looked up from the point's height.
            const Vec3 sides[] = {{p.x + kFlatSideX, p.y, 0},
                                  {p.x - kFlatSideX, p.y, 0},
                                  {p.x, p.y + kFlatSideY, 0},
                                  {p.x, p.y - kFlatSideY, 0}};
            bool flat = true;
            for (const Vec3& s : sides)
                flat = flat && abs_f(ground_z_at(s.x, s.y, point.z) - ground) <= kFlatWithinM;
            if (!flat)
                continue;
            return DropOff{{p.x, p.y, ground + kDropAboveGroundM}, fast_atan2(p.x, p.y, point.x, point.y)};
        }
    }
    return std::nullopt;
}

void drive_away_from_boss(ModCell& context, const Ped& driver, const Vehicle& vehicle, VehicleClass vehicle_class,
                          float boss_x, float boss_y) {
    // Earlier orders are released before the driver is held again, so the hold set here is the one
    // that stays.
    release_ped_orders(context, driver);
    hold_ped_to_orders(context, driver);
    Result<Vec3> at = vehicle_position(vehicle);
    if (at.is_error())
        return;
    const Vec3 p = at.value();
    const float dx = p.x - boss_x, dy = p.y - boss_y;
    const float len = math::sqrt(dx * dx + dy * dy);
    // Close by, the direction is as long as the boss is far: a nudge, not a jump.
    const float scale = kAwayM / (len >= 1.0f ? len : 1.0f);
    // With the boss at (0, 0) and the vehicle at (30, 40), the distance is 50, the scale 18 and
    // the target (570, 760), which is 900 m further out. At half a metre from the boss the offset
    // is 450 m, and at the same place it is 0.
    const Vec3 target{p.x + dx * scale, p.y + dy * scale, p.z};
    // The old task has to go before the new order; clearing afterwards would wipe out the order
    // just given.
    clear_ped_tasks(context, driver);
    switch (vehicle_class) {
    case VehicleClass::Boat:
        (void)boat_drive_to(context, driver, vehicle, target, kAwayBoatSpeed, kAwayBoatStopM);
        return;
    case VehicleClass::Helicopter: {
        // Where the target has no terrain height, the helicopter's own height stands in, and 80 m
        // are added in both cases.
        const float ground = terrain_height(target.x, target.y).value_or(p.z);
        (void)heli_fly_to_and_land(context, driver, vehicle, {target.x, target.y, ground + kAwayFlyAboveM},
                                   kAwayFlySpeed);
        return;
    }
    default: break;
    }
    Result<std::optional<RoadNode>> node = nearest_road_node(context, target, gb::kRoadNodesMajor);
    const std::optional<u64> model = entity_model(vehicle);
    // Driving by route needs a road node and a known, non-zero model. If either is missing, or the
    // order is not placed, the driver just cruises with no destination.
    if (node.is_ok() && node.value() && model && *model != 0) {
        Result<bool> placed = drive_to_point(context, driver, vehicle, node.value()->position, kAwayCarSpeed,
                                             kAwayCarStopM, gb::kStyleDriveAway);
        if (placed.is_ok() && placed.value())
            return;
    }
    (void)task_cruise(driver, vehicle, kAwayCarSpeed);
}

void remove_called_vehicle(const CallCtx& ctx, CalledVehicle& record, bool keep_boss_vehicle, u64 boss_vehicle) {
    // The blip goes first, so it disappears even when the vehicle is kept for the boss.
    if (record.blip) {
        (void)remove_blip(ctx.context, *record.blip);
        record.blip.reset();
    }
    const std::optional<Vehicle> vehicle = record.vehicle ? vehicle_from_handle(*record.vehicle) : std::nullopt;
    // Returning here spares the driver as well as the vehicle. An id of 0 means no boss vehicle
    // and matches nothing.
    if (vehicle && keep_boss_vehicle && boss_vehicle != 0 && vehicle->object() == boss_vehicle)
        return;
    // A driver whose vehicle is already gone would otherwise stay in the world for good.
    if (record.driver)
        if (const std::optional<Ped> driver = ped_from_handle(*record.driver))
            (void)remove_entity(*driver);
    if (vehicle)
        (void)remove_entity(*vehicle);
}

bool room_for_partner(const Vehicle& vehicle, bool boss_aboard) {
    const u32 usable = usable_seat_count(vehicle);
    u32 free = 0;
    // The limit of 256 keeps the index within the u8 it is cast to. A seat whose state can't be
    // read counts as taken.
    for (u32 i = 0; i < usable && i < 256; ++i) {
        Result<bool> f = is_seat_free(vehicle, Seat::passenger(static_cast<u8>(i)));
        free += f.is_ok() && f.value();
    }
    // While the boss is still outside he needs a seat too, so two must be free.
    return free >= (boss_aboard ? 1u : 2u);
}

void seat_partner(const Ped& partner, const Vehicle& vehicle, VehicleClass vehicle_class, std::string_view name) {
    constexpr u32 kBackSeatsFrom = 3;
    // Passenger seat 0 is the front one, so three usable seats are the fewest that include both
    // back seats, 1 and 2.
    if (vehicle_class != VehicleClass::Car || usable_seat_count(vehicle) < kBackSeatsFrom)
        return;
    Result<std::vector<std::pair<Seat, Ped>>> occupants = vehicle_occupants(vehicle);
    if (occupants.is_error())
        return;
    bool in_front = false;
    for (const auto& [seat, ped] : occupants.value())
        in_front = in_front || (seat == Seat::passenger(0) && ped == partner);
    if (!in_front)
        return;
    // Seat 2 is preferred, and seat 1 is used when 2 is taken or can't be read. With neither free
    // the partner stays in front.
    for (u8 back : {u8{2}, u8{1}}) {
        Result<bool> free = is_seat_free(vehicle, Seat::passenger(back));
        if (free.is_error() || !free.value())
            continue;
        (void)cancel_ped_tasks(partner);
        // There is one attempt: the result is logged, and a failure does not lead on to the other
        // seat.
        const Status seated = seat_ped(partner, vehicle, back);
        log_fmt("vellmark: moved {} from front seat to backseat {} in {}: {}", partner_name(partner), back, name,
                status_debug(seated));
        return;
    }
}

// The driver is not counted. A failed read gives 0, which the caller can't tell from an empty
// vehicle.
u64 passenger_count(const Vehicle& vehicle) {
    Result<std::vector<std::pair<Seat, Ped>>> occupants = vehicle_occupants(vehicle);
    if (occupants.is_error())
        return 0;
    u64 n = 0;
    for (const auto& [seat, ped] : occupants.value())
        n += !seat.is_driver();
    return n;
}

void debug_test_drive(const CallCtx& ctx, const ModState& state, float x, float y, u32 flags, float speed) {
    // The flag is set ahead of the checks, so it stays on even if one of them ends the call before
    // a drive starts.
    set_test_drive(true);
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return;
    Result<std::optional<Vehicle>> in = ped_vehicle(*boss);
    if (in.is_error() || !in.value())
        return;
    const Vehicle vehicle = *in.value();
    std::optional<Ped> driver;
    // The boss must be sitting in a called vehicle that has a recorded driver. The first matching
    // record settles it, and if its driver handle no longer resolves, no order is given.
    for (const CalledVehicle& v : state.vehicles) {
        if (!v.vehicle || !v.driver || vehicle_from_handle(*v.vehicle) != vehicle)
            continue;
        driver = ped_from_handle(*v.driver);
        break;
    }
    if (!driver)
        return;
    Result<Vec3> at = vehicle_position(vehicle);
    if (at.is_error())
        return;
    Vec3 target{x, y, ground_z_at(x, y, at.value().z)};
    Result<std::optional<RoadNode>> node = nearest_road_node(ctx.context, target, gb::kRoadNodesMajor);
    const std::optional<RoadNode> found = node.is_ok() ? node.value() : std::nullopt;
    log_fmt("vellmark: test drive: road node near target: {}",
            found ? format("Some({:?})", *found) : std::string("None"));
    // The road node replaces the whole target, height included. Without one, the drive goes to the
    // given x and y at the ground height found there.
    if (found)
        target = found->position;
    Result<bool> order = drive_to_point(ctx.context, *driver, vehicle, target, speed, kTestDriveStopM, flags);
    log_fmt("vellmark: test drive from ({:.0}, {:.0}) to ({:.0}, {:.0}, {:.1}) {:.0} m flags {:?} speed {}: {}",
            at.value().x, at.value().y, target.x, target.y, target.z, math::distance(at.value(), target), flags, speed,
            order.is_ok() ? format("Ok({})", order.value()) : format("Err({:?})", order.error()));
}

} // namespace ormel
