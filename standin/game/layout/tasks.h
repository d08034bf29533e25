// The stand-in game's own description of tasks, vehicles and seats in the game build
// it plays: the task and vehicle commands, the vehicle records (paint, damage,
// parts), the seat functions and the task values. Written independently of the
// library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::tasks {

enum class Fn : std::uint16_t {
    // Vehicle records.
    PaintRecordOfDrawable,
    DamageRecordOf,
    RestoreVehicle,
    PartsRecordOfId,
    RestorePart,
    RestorePaint,
    // Seats.
    VehicleHasSeats,
    SeatManagerOfId,
    PedSeatsByVehicle,
    VehicleSeatUsable,
    PedCanUseSeat,
    SeatPed,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::PaintRecordOfDrawable, 0x04F56F90, "paint_record_of_drawable", false},
    {Fn::DamageRecordOf, 0x01A61C00, "damage_record_of", false},
    {Fn::RestoreVehicle, 0x01D1B1C0, "restore_vehicle", false},
    {Fn::PartsRecordOfId, 0x050572A0, "parts_record_of_id", false},
    {Fn::RestorePart, 0x03D2E580, "restore_part", false},
    {Fn::RestorePaint, 0x01208100, "restore_paint", false},
    {Fn::VehicleHasSeats, 0x04EB3780, "vehicle_has_seats", false},
    {Fn::SeatManagerOfId, 0x04DB6340, "seat_manager_of_id", false},
    {Fn::PedSeatsByVehicle, 0x051DB530, "ped_seats_by_vehicle", false},
    {Fn::VehicleSeatUsable, 0x050E1860, "vehicle_seat_usable", false},
    {Fn::PedCanUseSeat, 0x014E2040, "ped_can_use_seat", false},
    {Fn::SeatPed, 0x04C03280, "seat_ped", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Script commands at fixed offsets.
enum class Cmd : std::uint16_t {
    TaskStatus,
    TaskGoTo,
    TaskGoToEntity,
    TaskFollowEntity,
    TaskAttack,
    TaskEnterVehicle,
    TaskStandStill,
    TaskWaitBy,
    TaskWander,
    CancelPedTasks,
    TaskCruise,
    TaskDriveTo,
    VehiclePassengerSeats,
    VehicleDoorCount,
    VehicleDoorValue,
    IsSeatFree,
    SeatOccupant,
    SetVehicleEngine,
    SetVehiclePaintRgb,
    ScriptHealth,
    VehicleSeatLayout,
    Count
};

using CommandSlot = CommandSlotOf<Cmd>;

inline constexpr CommandSlot kCommands[] = {
    {Cmd::TaskStatus, 0x044BF470, "task_status", 3, 1},
    {Cmd::TaskGoTo, 0x044C4890, "task_go_to", 10, 0},
    {Cmd::TaskGoToEntity, 0x044C4990, "task_go_to_entity", 8, 0},
    {Cmd::TaskFollowEntity, 0x044C5B20, "task_follow_entity", 9, 0},
    {Cmd::TaskAttack, 0x044C74A0, "task_attack", 9, 0},
    {Cmd::TaskEnterVehicle, 0x04BF9CB0, "task_enter_vehicle", 8, 0},
    {Cmd::TaskStandStill, 0x044C84E0, "task_stand_still", 3, 0},
    {Cmd::TaskWaitBy, 0x044C87F0, "task_wait_by", 7, 0},
    {Cmd::TaskWander, 0x044CA840, "task_wander", 4, 0},
    {Cmd::CancelPedTasks, 0x044BD540, "cancel_ped_tasks", 7, 0},
    {Cmd::TaskCruise, 0x044C9430, "task_cruise", 7, 0},
    {Cmd::TaskDriveTo, 0x044C9870, "task_drive_to", 9, 0},
    {Cmd::VehiclePassengerSeats, 0x04A84370, "vehicle_passenger_seats", 2, 1},
    {Cmd::VehicleDoorCount, 0x04A84E20, "vehicle_door_count", 2, 1},
    {Cmd::VehicleDoorValue, 0x04A86410, "vehicle_door_value", 3, 1},
    {Cmd::IsSeatFree, 0x04A8A720, "is_seat_free", 3, 1},
    {Cmd::SeatOccupant, 0x04A85110, "seat_occupant", 3, 2},
    {Cmd::SetVehicleEngine, 0x04A93160, "set_vehicle_engine", 5, 0},
    {Cmd::SetVehiclePaintRgb, 0x04A90010, "set_vehicle_paint_rgb", 5, 0},
    {Cmd::ScriptHealth, 0x03C09F50, "script_health", 2, 1},
    {Cmd::VehicleSeatLayout, 0x04A87440, "vehicle_seat_layout", 2, 1},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { DamageHost, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::DamageHost, 0x0AB56E30, 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// What a vehicle's drawable leads to.
struct Drawable {
    std::uint64_t paint;
};
struct PaintRecord {
    std::uint8_t unknown_000[0x154];
    float rgb[3];
    float dirt;
};
static_assert(offsetof(PaintRecord, rgb) == 0x154);

struct DamageRecord {
    std::uint8_t unknown_000[0x2B0];
    std::uint8_t flags;
};
static_assert(offsetof(DamageRecord, flags) == 0x2B0);

struct PartsRecord {
    std::uint8_t unknown_00[0xC4];
    std::uint32_t count;
    std::uint64_t list; // parts of 20 bytes
};
static_assert(offsetof(PartsRecord, count) == 0xC4 && offsetof(PartsRecord, list) == 0xC8);
struct Part {
    std::uint32_t damage;
    std::uint8_t unknown_04[16];
};
static_assert(sizeof(Part) == 20);

// A vehicle's seat manager: bit 0x4 of the byte at 0x6A0 while it is still setting up.
struct SeatManager {
    std::uint8_t unknown_000[0x6A0];
    std::uint8_t flags;
};
static_assert(offsetof(SeatManager, flags) == 0x6A0);
inline constexpr std::uint8_t kSeatManagerBusy = 0x4;

// Status values of the task-status command.
inline constexpr std::uint32_t kTaskJustGiven = 0;
inline constexpr std::uint32_t kTaskRunning = 1;
inline constexpr std::uint32_t kTaskDone = 7;
inline constexpr std::uint32_t kTaskNotGiven = 8;

// Task types the task commands give.
inline constexpr std::uint32_t kTypeEnterVehicle = 15;
inline constexpr std::uint32_t kTypeGoTo = 21;
inline constexpr std::uint32_t kTypeAttack = 53;
inline constexpr std::uint32_t kTypeFollow = 79;
inline constexpr std::uint32_t kTypeStandStill = 180;
inline constexpr std::uint32_t kTypeWander = 251;

// The ped record's seat change under way (u32 at this field of the ped record of
// the ped's id); 0xFFFFFFFF for none.
inline constexpr std::uint32_t kPedRecordSeatRequest = 0x910;
inline constexpr std::uint32_t kNoSeatRequest = 0xFFFFFFFF;

} // namespace standin::layout::tasks
