// The stand-in game's own description of what models, creation, removal, tasks,
// vehicles and seats use in the game build it plays: the functions, commands and
// data offsets, and the records as the game lays them out. Written independently of
// the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout_slots.h"

namespace standin::world {

enum class Fn : std::uint16_t {
    // Models and streaming.
    ModelLookup,
    ModelLoaded,
    RequestModel,
    ModelRequestFinished,
    ReleaseModelRequest,
    // Ped creation.
    PreparePedRecord,
    CreatePed,
    AfterPedCreated,
    ReleasePedRecordValue,
    // Vehicle creation.
    PrepareVehicleRecord,
    CreateVehicle,
    BeginVehicleSetup,
    FinishVehicleSetup,
    ReleaseVehicleRecordPart,
    ReleaseVehicleRecordBlock,
    ReleaseVehicleRecordValue,
    // Objects and outfits.
    CreateObject,
    ModelOutfitKey,
    ModelDefaultOutfit,
    // Removal.
    MissionHolder,
    PedDeletable,
    DeletePed,
    VehicleNeeded,
    DeleteVehicle,
    DeleteObject,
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
    // Stand-in only: the release method of the object a ped record holds.
    ReleasePedRecordObject,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ModelLookup, 0x000BF810, "model_lookup", false},
    {Fn::ModelLoaded, 0x04F16110, "model_loaded", false},
    {Fn::RequestModel, 0x007A0F90, "request_model", false},
    {Fn::ModelRequestFinished, 0x051E7FF0, "model_request_finished", false},
    {Fn::ReleaseModelRequest, 0x052D56F0, "release_model_request", false},
    {Fn::PreparePedRecord, 0x009AC2E0, "prepare_ped_record", false},
    {Fn::CreatePed, 0x03B6A750, "create_ped", false},
    {Fn::AfterPedCreated, 0x0128AC60, "after_ped_created", false},
    {Fn::ReleasePedRecordValue, 0x050CB0E0, "release_ped_record_value", false},
    {Fn::PrepareVehicleRecord, 0x05285AB0, "prepare_vehicle_record", false},
    {Fn::CreateVehicle, 0x02363CB0, "create_vehicle", false},
    {Fn::BeginVehicleSetup, 0x00A7E7E0, "begin_vehicle_setup", false},
    {Fn::FinishVehicleSetup, 0x00EE2BF0, "finish_vehicle_setup", false},
    {Fn::ReleaseVehicleRecordPart, 0x052858A0, "release_vehicle_record_part", false},
    {Fn::ReleaseVehicleRecordBlock, 0x04D9C130, "release_vehicle_record_block", false},
    {Fn::ReleaseVehicleRecordValue, 0x05224170, "release_vehicle_record_value", false},
    {Fn::CreateObject, 0x024E6B90, "create_object", false},
    {Fn::ModelOutfitKey, 0x027AA9E0, "model_outfit_key", false},
    {Fn::ModelDefaultOutfit, 0x007A0E80, "model_default_outfit", false},
    {Fn::MissionHolder, 0x00B82E60, "mission_holder", false},
    {Fn::PedDeletable, 0x004C8910, "ped_deletable", false},
    {Fn::DeletePed, 0x0124D700, "delete_ped", false},
    {Fn::VehicleNeeded, 0x002FAE00, "vehicle_needed", false},
    {Fn::DeleteVehicle, 0x009EA7E0, "delete_vehicle", false},
    {Fn::DeleteObject, 0x024E6C40, "delete_object", false},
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
    {Fn::ReleasePedRecordObject, 0x05F00100, "release_ped_record_object", true},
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
    Count
};

using CommandSlot = CommandSlotOf<Cmd>;

inline constexpr CommandSlot kCommands[] = {
    {Cmd::TaskStatus, 0x044BF470, "task_status", 3},
    {Cmd::TaskGoTo, 0x044C4890, "task_go_to", 10},
    {Cmd::TaskGoToEntity, 0x044C4990, "task_go_to_entity", 8},
    {Cmd::TaskFollowEntity, 0x044C5B20, "task_follow_entity", 9},
    {Cmd::TaskAttack, 0x044C74A0, "task_attack", 9},
    {Cmd::TaskEnterVehicle, 0x04BF9CB0, "task_enter_vehicle", 8},
    {Cmd::TaskStandStill, 0x044C84E0, "task_stand_still", 3},
    {Cmd::TaskWander, 0x044CA840, "task_wander", 4},
    {Cmd::CancelPedTasks, 0x044BD540, "cancel_ped_tasks", 7},
    {Cmd::TaskCruise, 0x044C9430, "task_cruise", 7},
    {Cmd::TaskDriveTo, 0x044C9870, "task_drive_to", 9},
    {Cmd::VehiclePassengerSeats, 0x04A84370, "vehicle_passenger_seats", 2},
    {Cmd::VehicleDoorCount, 0x04A84E20, "vehicle_door_count", 2},
    {Cmd::VehicleDoorValue, 0x04A86410, "vehicle_door_value", 3},
    {Cmd::IsSeatFree, 0x04A8A720, "is_seat_free", 3},
    {Cmd::SeatOccupant, 0x04A85110, "seat_occupant", 3},
    {Cmd::SetVehicleEngine, 0x04A93160, "set_vehicle_engine", 5},
    {Cmd::SetVehiclePaintRgb, 0x04A90010, "set_vehicle_paint_rgb", 5},
    {Cmd::ScriptHealth, 0x03C09F50, "script_health", 2},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { StreamingContext, CreationCounter, VehicleSetupHost, ObjectCreationWord, DamageHost, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::StreamingContext, 0x0AAEB6EC, 4}, // only its address is handed over
    {Data::CreationCounter, 0x0A21B750, 4},
    {Data::VehicleSetupHost, 0x099AAD30, 8},
    {Data::ObjectCreationWord, 0x0AB45DF0, 4},
    {Data::DamageHost, 0x0AB56E30, 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// A model info (an item of the model-info pool).
struct ModelInfoRecord {
    std::uint8_t unknown_00[0x60];
    std::uint64_t hash;
    std::uint8_t unknown_68[0x31];
    std::uint8_t kind; // low three bits
};
static_assert(offsetof(ModelInfoRecord, hash) == 0x60 && offsetof(ModelInfoRecord, kind) == 0x99);
inline constexpr std::uint8_t kModelKindObject = 1;
inline constexpr std::uint8_t kModelKindVehicle = 5;
inline constexpr std::uint8_t kModelKindPed = 6;
inline constexpr std::uint32_t kNoModelIndex = 0x3FFFFF;

// The streaming request word: the request's index in the low 14 bits.
inline constexpr std::uint16_t kRequestIndexBits = 0x3FFF;
inline constexpr std::uint32_t kRequestFlags[3] = {6, 1, 0};

// Fields of an entity's object beside those of GameObject.
struct EntityFields {
    std::uint8_t unknown_00[0x20];
    std::uint64_t model_info;
    std::uint64_t drawable; // set while the entity is drawn
    std::uint8_t unknown_30[0xB8];
    std::uint32_t population; // bits 18 to 21: the population type
};
static_assert(offsetof(EntityFields, model_info) == 0x20 && offsetof(EntityFields, drawable) == 0x28);
static_assert(offsetof(EntityFields, population) == 0xE8);
inline constexpr std::uint32_t kPopulationShift = 18;
inline constexpr std::uint32_t kPopulationAmbient = 3;  // one of the ambient types 1 to 5
inline constexpr std::uint32_t kPopulationScripted = 7; // what scripts create

// The ped creation record (1024 bytes). The preparation fills the model index, the
// placement and two parts the caller has to give back; the caller sets the flags.
struct PedCreationRecord {
    std::uint16_t flag_00;
    std::uint16_t unknown_02;
    std::uint32_t flag_04;
    std::uint16_t flag_08;
    std::uint16_t unknown_0a;
    std::uint32_t model_index;
    float placement[16];
    std::uint8_t unknown_50[0x10];
    std::uint8_t flag_60;
    std::uint8_t unknown_61[3];
    std::uint8_t flag_64;
    std::uint8_t unknown_65[4];
    std::uint8_t flag_69;
    std::uint8_t unknown_6a[0xA6];
    std::uint64_t object; // released through its own method
    std::uint8_t unknown_118[0x18];
    std::uint64_t value; // released with the field's address
    std::uint8_t unknown_138[0x2C8];
};
static_assert(sizeof(PedCreationRecord) == 1024);
static_assert(offsetof(PedCreationRecord, flag_60) == 0x60 && offsetof(PedCreationRecord, flag_64) == 0x64);
static_assert(offsetof(PedCreationRecord, flag_69) == 0x69 && offsetof(PedCreationRecord, object) == 0x110);
static_assert(offsetof(PedCreationRecord, value) == 0x130);
inline constexpr std::uint16_t kPedFlag00 = 1;
inline constexpr std::uint32_t kPedFlag04 = 7;
inline constexpr std::uint16_t kPedFlag08 = 6;
inline constexpr std::uint8_t kPedFlag60 = 0;
inline constexpr std::uint8_t kPedFlag64 = 1;
inline constexpr std::uint8_t kPedFlag69 = 1;
inline constexpr std::uint32_t kObjectReleaseSlot = 0x10; // method-table slot of the record's object

// The vehicle creation record (2048 bytes, 32-aligned): the fixed values the game
// build wants in it, as (offset, width in bytes, value), in no particular order.
struct FixedValue {
    std::uint32_t offset;
    std::uint8_t width;
    std::uint32_t value;
};
inline constexpr FixedValue kVehicleRecordValues[] = {
    {0x098, 4, 0},          {0x09D, 1, 0}, {0x0D8, 4, 0}, {0x0DC, 4, 0}, {0x120, 4, 0},
    {0x129, 1, 0},          {0x277, 1, 1}, {0x2D8, 4, 0xFFFFFFFF},        {0x2DC, 4, 0},
    {0x634, 4, 5},          {0x638, 4, 7}, {0x644, 2, 6}, {0x691, 1, 1},  {0x693, 1, 0},
    {0x694, 1, 0},          {0x695, 1, 1}, {0x696, 1, 1}, {0x6C4, 1, 0},  {0x6C6, 1, 1},
    {0x6D6, 1, 0},          {0x6D7, 1, 0}, {0x6D8, 4, 0}, {0x6E0, 1, 6},  {0x730, 2, 0x0010},
};
inline constexpr std::uint32_t kVehicleRecordBytes = 2048;
inline constexpr std::uint32_t kVehicleRecordModelIndex = 0x630;  // u32
inline constexpr std::uint32_t kVehicleRecordPlacement = 0x650;   // sixteen f32
inline constexpr std::uint32_t kVehicleRecordCounter = 0x2D0;     // u32: the creation counter
// Parts of the record the caller gives back: a value (0x130), two blocks (0x148,
// 0xD0) and a part at 0x280 that the game frees only once 0x350 says 0x16.
inline constexpr std::uint32_t kVehicleRecordValue = 0x130;
inline constexpr std::uint32_t kVehicleRecordBlockA = 0x148;
inline constexpr std::uint32_t kVehicleRecordBlockB = 0x0D0;
inline constexpr std::uint32_t kVehicleRecordPart = 0x280;
inline constexpr std::uint32_t kVehicleRecordPartState = 0x350; // u64
inline constexpr std::uint64_t kVehicleRecordPartReleasable = 0x16;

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

} // namespace standin::world
