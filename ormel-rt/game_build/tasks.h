// Tasks, vehicles and seats in the measured game build: the task commands with their
// fixed trailing arguments, the vehicle commands and direct reads, and the seat
// functions. Every value is an offset from the game image base unless it says it is a
// field offset within a record.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- Task commands -------------------------------------------------------------

// (ped handle, task type) -> 1 result: the game's status value.
inline constexpr u64 kCmdTaskStatus = 0x44BF470;
inline constexpr u32 kTaskStatusFinished = 7;
// (ped, position, speed, -1, 0, 0, 0, 0)
inline constexpr u64 kCmdTaskGoTo = 0x44C4890;
// (ped, target, 0, 0, -1, 0)
inline constexpr u64 kCmdTaskGoToEntity = 0x44C4990;
// (ped, target, offset, 2.0, 60000, 1)
inline constexpr u64 kCmdTaskFollowEntity = 0x44C5B20;
inline constexpr float kFollowEntityDistance = 2.0f;
inline constexpr u32 kFollowEntityTime = 60000;
// (ped, target, flags, position (0, 0, 0), 0, 0)
inline constexpr u64 kCmdTaskAttack = 0x44C74A0;
// (ped, vehicle, timeout or -1, seat, speed, 0)
inline constexpr u64 kCmdTaskEnterVehicle = 0x4BF9CB0;
inline constexpr u32 kTimeoutCap = 0x7FFFFFFF;
// (ped, -1)
inline constexpr u64 kCmdTaskStandStill = 0x44C84E0;
// (ped, other ped, -1, 0, 0): the ped waits by the other, facing it.
inline constexpr u64 kCmdTaskWaitBy = 0x44C87F0;
// (ped, -1000.0, 0)
inline constexpr u64 kCmdTaskWander = 0x44CA840;
inline constexpr float kWanderRadius = -1000.0f;
// (ped, 0, 0, 1, 1, 0)
inline constexpr u64 kCmdCancelPedTasks = 0x44BD540;
// (driver, vehicle, speed, 0x104083, 0)
inline constexpr u64 kCmdTaskCruise = 0x44C9430;
inline constexpr u32 kCruiseStyle = 0x104083;
// (driver, vehicle, position, speed, style, stop_within)
inline constexpr u64 kCmdTaskDriveTo = 0x44C9870;

// Task types of the task references.
inline constexpr u32 kTaskEnterVehicle = 15;
inline constexpr u32 kTaskGoTo = 21;
inline constexpr u32 kTaskAttack = 53;
inline constexpr u32 kTaskFollowEntity = 79;
inline constexpr u32 kTaskStandStill = 180;
inline constexpr u32 kTaskWander = 251;

// Seat numbers: commands take -1 for the driver and n for passenger n; the direct
// seat functions take 0 for the driver and n + 1.
inline constexpr i32 kCommandDriverSeat = -1;
inline constexpr u32 kDirectDriverSeat = 0;

// ---- Vehicle commands ----------------------------------------------------------

inline constexpr u64 kCmdVehiclePassengerSeats = 0x4A84370; // (vehicle) -> 1 result
inline constexpr u64 kCmdVehicleDoorCount = 0x4A84E20;      // (vehicle) -> 1 result
inline constexpr u64 kCmdVehicleDoorValue = 0x4A86410;      // (vehicle, door) -> 1 result
inline constexpr u64 kCmdIsSeatFree = 0x4A8A720;            // (vehicle, seat) -> 1 result
inline constexpr u64 kCmdSeatOccupant = 0x4A85110;          // (vehicle, seat) -> 2 results, a handle
inline constexpr u64 kCmdSetVehicleEngine = 0x4A93160;      // (vehicle, on, 1, 0)
inline constexpr u64 kCmdSetVehiclePaintRgb = 0x4A90010;    // (vehicle, r, g, b)
inline constexpr u64 kCmdScriptHealth = 0x3C09F50;          // (entity) -> 1 result
// (vehicle) -> 1 result: the vehicle's seat layout; 4 or more on some vehicles whose rear
// seats the game keeps for itself.
inline constexpr u64 kCmdVehicleSeatLayout = 0x4A87440;

// The occupants looked at: the driver and at most this many passengers.
inline constexpr u32 kOccupantPassengerLimit = 15;

// ---- Vehicle records -------------------------------------------------------------

// The paint record of a vehicle's drawable (the u64 at kEntityDrawableField of the
// vehicle): (drawable) -> paint record.
inline constexpr u64 kFnPaintRecordOfDrawable = 0x4F56F90;
inline constexpr u64 kPaintRedField = 0x154;   // f32 0 to 1
inline constexpr u64 kPaintGreenField = 0x158; // f32
inline constexpr u64 kPaintBlueField = 0x15C;  // f32

// The damage state: the game object at kDamageHost (u64), and (that object, vehicle)
// -> damage record whose byte at kDamageFlagsField takes kDamageFlagBits.
inline constexpr u64 kDamageHost = 0xAB56E30;
inline constexpr u64 kFnDamageRecordOf = 0x1A61C00;
inline constexpr u64 kDamageFlagsField = 0x2B0;
inline constexpr u8 kDamageFlagBits = 0x7;

// Restoring a vehicle: (vehicle); then the parts record of the vehicle's id, whose
// parts (20 bytes each, at most 256 handled) each go to kFnRestorePart; then
// (paint record, 0.0, 0) for its paint.
inline constexpr u64 kFnRestoreVehicle = 0x1D1B1C0;
inline constexpr u64 kFnPartsRecordOfId = 0x50572A0;
inline constexpr u64 kPartsCountField = 0xC4; // u32
inline constexpr u64 kPartsListField = 0xC8;  // u64
inline constexpr u64 kPartBytes = 20;
inline constexpr u32 kPartLimit = 256;
inline constexpr u64 kFnRestorePart = 0x3D2E580;
inline constexpr u64 kFnRestorePaint = 0x1208100;

// ---- Seats -----------------------------------------------------------------------

// (vehicle id) -> non-zero once the vehicle has seats.
inline constexpr u64 kFnVehicleHasSeats = 0x4EB3780;
// (vehicle id) -> seat manager; its byte at kSeatManagerFlagsField has kSeatManagerBusyBit
// while it is still being set up.
inline constexpr u64 kFnSeatManagerOfId = 0x4DB6340;
inline constexpr u64 kSeatManagerFlagsField = 0x6A0;
inline constexpr u8 kSeatManagerBusyBit = 0x4;
// The ped record (kFnPedRecordOfId) holds a pending seat change at this field; 0xFFFFFFFF is none.
inline constexpr u64 kPedRecordSeatChangeField = 0x910;
inline constexpr u32 kNoSeatChange = 0xFFFFFFFF;
// (ped id) -> non-zero for peds the game seats by the vehicle's own check.
inline constexpr u64 kFnPedSeatsByVehicle = 0x51DB530;
// (vehicle, seat) -> bool and (ped, vehicle, seat) -> bool: the seat can be taken.
inline constexpr u64 kFnVehicleSeatUsable = 0x50E1860;
inline constexpr u64 kFnPedCanUseSeat = 0x14E2040;
// (ped, vehicle, 0, seat): puts the ped into the seat.
inline constexpr u64 kFnSeatPed = 0x4C03280;

} // namespace ormel::game_build
