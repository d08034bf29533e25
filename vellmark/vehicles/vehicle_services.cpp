#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

// Pull over fills this.
Status pull_over_ride(const CallCtx&, ModStateCell&) { return {}; }
// The helicopter camera fills this.
void update_heli_passenger_camera(const CallCtx&, u64, ModState&) {}
// The helicopter ride fills this.
void set_heli_passenger_camera(const Ped&, bool) {}
// Boarding fills this.
TimerAnswer passenger_boarding_task(const CallCtx&, ModStateCell&, u64 now, u64 period) {
    return TimerAnswer::at(now + period);
}
// Vehicles stopping at the boss fill this.
TimerAnswer vehicle_stop_task(const CallCtx&, ModStateCell&, u64 now, u64 period) {
    return TimerAnswer::at(now + period);
}
#if ORMEL_TEST_SEAMS
namespace {
using RideStepFn = bool (*)(RideTick&, CalledVehicle&);
constinit RideStepFn g_ride_step = nullptr;
} // namespace
namespace testing_only {
void set_ride_step(bool (*step)(RideTick&, CalledVehicle&)) { g_ride_step = step; }
} // namespace testing_only
#endif

// The called-vehicle machine fills this; a record is kept until then.
bool update_called_vehicle([[maybe_unused]] RideTick& tick, [[maybe_unused]] CalledVehicle& vehicle) {
#if ORMEL_TEST_SEAMS
    if (g_ride_step)
        return g_ride_step(tick, vehicle);
#endif
    return true;
}

// Calling a gang vehicle fills this.
Status call_gang_vehicle(const CallCtx&, ModStateCell&, u64) { return {}; }
// The ride actions fill these two, take the wheel the third.
Status ride_to_waypoint(const CallCtx&, ModStateCell&) { return {}; }
Status skip_the_trip(const CallCtx&, ModStateCell&) { return {}; }
Status take_the_wheel(const CallCtx&, ModStateCell&) { return {}; }
// Boarding fills this.
void board_waiting_vehicle(const CallCtx&, ModStateCell&, Handle) {}

namespace {
// Game thread only.
constinit bool g_test_drive = false;
} // namespace
void set_test_drive(bool on) { g_test_drive = on; }
bool test_drive_on() { return g_test_drive; }

// The garage catalog fills these four: until then no kind has a model, no record is
// found near anything and no lock state is read.
std::string_view garage_kind_name(u64 kind) {
    constexpr std::string_view kNames[kGarageKindCount] = {
        "Off-road pickup", "Muscle car", "Luxury SUV", "Sports car",     "Speedboat", "Helicopter",
        "Plane",           "Hypercar",   "Seaplane",   "Sea helicopter", "Race car",
    };
    return kind < kGarageKindCount ? kNames[kind] : std::string_view();
}
std::optional<GarageModel> resolve_garage_model(ModState&, u64) { return std::nullopt; }
std::optional<usize> nearest_called_vehicle(std::span<const CalledVehicle>, Vec3, float, std::span<const VehicleClass>) {
    return std::nullopt;
}
std::optional<VehicleLockState> vehicle_lock_state(const CallCtx&, const Vehicle&) { return std::nullopt; }

} // namespace ormel
