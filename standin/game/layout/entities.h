// The stand-in game's own description of its entity pools and game objects: where
// the pools sit, how their records and objects are laid out, and the functions that
// work on entities. Written independently of the library's binding; a test compares
// the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::entities {

enum class Fn : std::uint16_t {
    ScriptHandleOfObject,
    ObjectOfScriptHandle,
    PhysicsOfId,
    ReadVelocity,
    WriteVelocity,
    ReadHealth,
    SeatComponentOfId,
    VehicleOfId,
    PedRecordOfId,
    // Methods reached through objects' method tables.
    MoveVehicle,
    MoveObject,
    TurnPed,
    TurnVehicle,
    TurnObject,
    // Stand-in only: methods whose arguments the library does not know.
    MovePed,
    MoveBuilding,
    TurnBuilding,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ScriptHandleOfObject, 0x002A6520, "script_handle_of_object", false},
    {Fn::ObjectOfScriptHandle, 0x00350170, "object_of_script_handle", false},
    {Fn::PhysicsOfId, 0x050BB780, "physics_of_id", false},
    {Fn::ReadVelocity, 0x04E40A00, "read_velocity", false},
    {Fn::WriteVelocity, 0x001E3B80, "write_velocity", false},
    {Fn::ReadHealth, 0x002BA4E0, "read_health", false},
    {Fn::SeatComponentOfId, 0x04DA6540, "seat_component_of_id", false},
    {Fn::VehicleOfId, 0x00BC0170, "vehicle_of_id", false},
    {Fn::PedRecordOfId, 0x04DD7540, "ped_record_of_id", false},
    {Fn::MoveVehicle, 0x052AE150, "move_vehicle", false},
    {Fn::MoveObject, 0x01A57430, "move_object", false},
    {Fn::TurnPed, 0x01A3A670, "turn_ped", false},
    {Fn::TurnVehicle, 0x01A3A160, "turn_vehicle", false},
    {Fn::TurnObject, 0x05CAE750, "turn_object", false},
    {Fn::MovePed, 0x05F00000, "move_ped", true},
    {Fn::MoveBuilding, 0x05F00040, "move_building", true},
    {Fn::TurnBuilding, 0x05F00080, "turn_building", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Data the game keeps at fixed offsets (u64 pointers).
enum class Data : std::uint16_t { PedPool, VehiclePool, ObjectPool, BuildingPool, ModelInfoPool, PlayerPed, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::PedPool, 0x0ABB6918, 8},      {Data::VehiclePool, 0x0ABBE8C8, 8},   {Data::ObjectPool, 0x0ABBE2E8, 8},
    {Data::BuildingPool, 0x0A9EC938, 8}, {Data::ModelInfoPool, 0x0A4B9C40, 8}, {Data::PlayerPed, 0x0AB56E38, 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

struct PoolRecord {
    std::uint64_t items;
    std::uint32_t item_size;
    std::uint32_t item_count;
    std::uint8_t unknown_10[0x18];
    std::uint64_t flags;
    std::uint32_t live_mask;
    std::uint32_t unknown_34;
};
static_assert(offsetof(PoolRecord, flags) == 0x28 && offsetof(PoolRecord, live_mask) == 0x30);

// Flag word of a pool item: generation in bits 17 to 26, live bits on top.
inline constexpr std::uint32_t kLiveBits = 0xC0000000;
inline constexpr std::uint32_t kGenerationShift = 17;
inline constexpr std::uint32_t kGenerationMask = 0x3FF;

struct GameObject {
    std::uint64_t methods;
    std::uint8_t unknown_08[0x38];
    float right[3];
    float unknown_4c;
    float forward[3];
    float unknown_5c;
    float up[3];
    float unknown_6c;
    float in_sector_x;
    float in_sector_y;
    float z;
    std::int16_t sector_x;
    std::int16_t sector_y;
    std::uint8_t unknown_80[0x1C];
    std::uint32_t id;
};
static_assert(offsetof(GameObject, right) == 0x40 && offsetof(GameObject, forward) == 0x50);
static_assert(offsetof(GameObject, up) == 0x60 && offsetof(GameObject, in_sector_x) == 0x70);
static_assert(offsetof(GameObject, z) == 0x78 && offsetof(GameObject, sector_x) == 0x7C);
static_assert(offsetof(GameObject, sector_y) == 0x7E && offsetof(GameObject, id) == 0x9C);
inline constexpr float kSectorSize = 32.0f;

// Method tables: the move method's and the turn method's slots.
inline constexpr std::uint32_t kMoveSlot = 0x178;
inline constexpr std::uint32_t kTurnSlot = 0x180;
inline constexpr std::uint32_t kMethodTableBytes = 0x200;

// What the seat component of a ped's id points to while the ped sits in a vehicle.
struct SeatComponent {
    std::uint8_t unknown_0000[0x1080];
    std::uint64_t seat_record;
};
static_assert(offsetof(SeatComponent, seat_record) == 0x1080);

struct SeatRecord {
    std::uint8_t unknown_00[0xB4];
    std::uint8_t flags; // bit 0x2: seated
    std::uint8_t unknown_b5[0x43];
    std::uint32_t vehicle_id;
};
static_assert(offsetof(SeatRecord, flags) == 0xB4 && offsetof(SeatRecord, vehicle_id) == 0xF8);
inline constexpr std::uint8_t kSeatedFlag = 0x2;

// The ped record of a ped's id (the seat functions read a field of their own in it).
struct PedRecord {
    std::uint8_t unknown_000[0x10];
    std::uint8_t flags; // bit 0x20: in a vehicle
    std::uint8_t unknown_011[0x887];
    std::uint64_t vehicle; // object address with tag bits in the low four
    std::uint8_t unknown_8a0[0x78];
};
static_assert(offsetof(PedRecord, flags) == 0x10 && offsetof(PedRecord, vehicle) == 0x898);
static_assert(sizeof(PedRecord) == 0x918);
inline constexpr std::uint8_t kInVehicleFlag = 0x20;

} // namespace standin::layout::entities
