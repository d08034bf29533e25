// What the mod core calls of the gang vehicles and rides: the pull-over order, the
// vehicle removal at unload, the helicopter camera, the two fast timed tasks and one
// step of a called vehicle's ride. The vehicle features fill these bodies; until then
// each does nothing and succeeds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/schedule.h"
#include "vellmark/state/control_settings.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/vehicles/garage_classes.h"
#include "vellmark/vehicles/ride_prompts.h"

namespace ormel {

Status pull_over_ride(const CallCtx& ctx, ModStateCell& state);
// Removes the vehicle's map blip, then its driver and the vehicle, unless the keep flag
// is set and the boss sits in this very vehicle (`boss_vehicle` is its game object, 0
// for none). A driver whose vehicle is gone is removed all the same.
void remove_called_vehicle(const CallCtx& ctx, CalledVehicle& vehicle, bool keep_boss_vehicle, u64 boss_vehicle);
// Decides whether the outside camera follows the helicopter the boss rides in (the
// setting, the seat, the record) and applies it.
void update_heli_passenger_camera(const CallCtx& ctx, u64 now, ModState& state);
void set_heli_passenger_camera(const Ped& player, bool on);

// The 1 ms boarding task and the 100 ms stop task.
TimerAnswer passenger_boarding_task(const CallCtx& ctx, ModStateCell& state, u64 now, u64 period);
TimerAnswer vehicle_stop_task(const CallCtx& ctx, ModStateCell& state, u64 now, u64 period);

// What one step of the called-vehicle pass is given.
struct RideTick {
    const CallCtx& ctx;
    ModState& state;
    bool boss_seated = false;
    u64 boss_vehicle = 0; // game object, 0 for none
    Vec3 boss_position;
    u64 now = 0;
    Notices& notices;
    TalkState& talk;
    bool speech = true;
    Ped boss;
};

// One step of the vehicle's ride; false drops the record.
bool update_called_vehicle(RideTick& tick, CalledVehicle& vehicle);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Runs `step` as the ride's step until it is called with null.
void set_ride_step(bool (*step)(RideTick&, CalledVehicle&));
} // namespace testing_only
#endif

// The garage row action: buys or calls a vehicle of the kind. An error only when the
// boss or his position cannot be read; refusals are shown and succeed.
Status call_gang_vehicle(const CallCtx& ctx, ModStateCell& state, u64 kind);
// The ride actions and take the wheel; each borrows the state itself and shows its own texts.
Status ride_to_waypoint(const CallCtx& ctx, ModStateCell& state);
Status skip_the_trip(const CallCtx& ctx, ModStateCell& state);
Status take_the_wheel(const CallCtx& ctx, ModStateCell& state);
// Puts the boss into a passenger seat of a waiting crew-driven vehicle; refusals are silent.
void board_waiting_vehicle(const CallCtx& ctx, ModStateCell& state, Handle vehicle);

// The debug test drive: the called driver drives to (x, y) with the driving-style flags
// and speed; it sets the process-wide test-drive flag that the ride machine reads.
void debug_test_drive(const CallCtx& ctx, const ModState& state, float x, float y, u32 flags, float speed);
void set_test_drive(bool on);
bool test_drive_on();

// The catalog's name of a garage kind ("Off-road pickup" .. "Race car"); empty past it.
std::string_view garage_kind_name(u64 kind);
// The game model a garage kind is called in: its hash and its list text.
struct GarageModel {
    u64 model = 0;
    std::string list_text;
};
// None when the game has no model for the kind (the state keeps the model cache).
std::optional<GarageModel> resolve_garage_model(ModState& state, u64 kind);
// The index of the nearest record whose kind is of one of the classes and whose vehicle
// is within `distance` of `point`; none when no record is.
std::optional<usize> nearest_called_vehicle(std::span<const CalledVehicle> records, Vec3 point, float distance,
                                            std::span<const VehicleClass> classes);
// A vehicle's lock status, stolen flag and drivable flag; none when a query fails.
struct VehicleLockState {
    u32 lock_status = 0;
    bool stolen = false;
    bool drivable = false;
};
std::optional<VehicleLockState> vehicle_lock_state(const CallCtx& ctx, const Vehicle& vehicle);

} // namespace ormel
