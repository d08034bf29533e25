// The stand-in game's own description of the game build it plays: where its
// functions, commands and data sit and how its records are laid out. Written
// independently of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout_slots.h"

namespace standin::layout {

// Functions of the game the library calls at fixed offsets.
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
    RelationshipGroupKnown,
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
    {Fn::RelationshipGroupKnown, 0x00113960, "relationship_group_known", false},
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

// Script commands the library calls at fixed offsets. The two relationship
// handlers are laid out as the game's are, hash block included.
enum class Cmd : std::uint16_t { SetPedRelationshipGroup, SetPedDefaultRelationshipGroup, DisableControl, ControlActive, Count };

struct CommandSlot {
    Cmd cmd;
    std::uint32_t rva;
    std::uint64_t hash; // loaded in the handler's negative-count block; 0 when the handler has none
    std::uint32_t hash_load_rva;
    const char* name;
};

inline constexpr CommandSlot kFixedCommands[] = {
    {Cmd::SetPedRelationshipGroup, 0x04BDA5D0, 0x7D62226D37F58B53ull, 0x04BDA617, "set_ped_relationship_group"},
    {Cmd::SetPedDefaultRelationshipGroup, 0x04BDA570, 0xAE786617524C0DF9ull, 0x04BDA5B7,
     "set_ped_default_relationship_group"},
    {Cmd::DisableControl, 0x04BC94F0, 0, 0, "disable_control"},
    {Cmd::ControlActive, 0x04BCF600, 0, 0, "control_active"},
};
static_assert(sizeof kFixedCommands / sizeof kFixedCommands[0] == static_cast<std::size_t>(Cmd::Count));

// The relationship handlers' first sixteen bytes.
inline constexpr std::uint8_t kRelationshipPrologue[16] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x38, 0x83, 0x79,
                                                           0x10, 0x00, 0x48, 0x89, 0xCE, 0x78, 0x35, 0x48};

// Script commands the library finds by hash; their handlers are generated in the
// private code area in the shape the hash scan recognises.
struct HashedCommand {
    std::uint64_t hash;
    const char* name;
};

inline constexpr HashedCommand kHashedCommands[] = {
    {0x6FD083FFCF8D1155ull, "read_profile_stat"},
    {0x4FA3A918D3A62600ull, "write_profile_stat"},
    // The mod's own commands.
    {0xFBD03A3C4E6A0057ull, "new_ped_defaults_a"},
    {0x35EFB1C358CE09F7ull, "new_ped_defaults_b"},
    {0x785D414B252FD61Eull, "heli_fly_to"},
    {0x9A6288581D5D55D0ull, "drive_to_point"},
    {0xED8319C0EA379FECull, "boat_drive_to"},
    {0x294E68AB82610485ull, "set_entity_frozen"},
    {0xF4B8DDDEE91BD17Full, "open_parachute"},
    {0xFE1F80AD8D9CCCDAull, "set_vehicle_on_wheels"},
    {0x73B08EDD443F0130ull, "clear_ped_tasks"},
    {0x34DBCCABDC3002B3ull, "nearest_road_node"},
    {0xF8A2AA2669087595ull, "set_vehicle_door_lock"},
    {0xC94D0257389DD3F2ull, "combat_ready_a"},
    {0x65042FA8B2635EFFull, "combat_ready_b"},
    {0x66F8AD239EB25FDDull, "combat_ready_c"},
    {0x03AC94F6EDA40B54ull, "is_point_occupied"},
    {0x9D26A0FB82422FB7ull, "ped_relationship_group"},
    {0x9959D871B7A60E03ull, "ped_in_combat_with"},
    {0x9268240B607556B2ull, "hold_to_orders_a"},
    {0xF043FD1068E2C789ull, "hold_to_orders_b"},
};

// Decoys the scan must not take: a hash two different functions load, and a
// hash loaded by a handler in the host's own executable section.
inline constexpr std::uint64_t kAmbiguousHash = 0x0BADC0DE0BADC0DEull;
inline constexpr std::uint64_t kHostSectionHash = 0x05EC7105EC7105ECull;

// Data the game keeps at fixed offsets (u64 pointers).
enum class Data : std::uint16_t { PedPool, VehiclePool, ObjectPool, BuildingPool, ModelInfoPool, PlayerPed, Count };

struct DataSlot {
    Data data;
    std::uint32_t rva;
};

inline constexpr DataSlot kData[] = {
    {Data::PedPool, 0x0ABB6918},      {Data::VehiclePool, 0x0ABBE8C8}, {Data::ObjectPool, 0x0ABBE2E8},
    {Data::BuildingPool, 0x0A9EC938}, {Data::ModelInfoPool, 0x0A4B9C40}, {Data::PlayerPed, 0x0AB56E38},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// The game's keyboard state: two 256-byte halves and the u32 index of the current one.
inline constexpr std::uint32_t kKeyStateHalvesRva = 0x09AB17E8;
inline constexpr std::uint32_t kKeyStateFlipRva = 0x09AB1AE8;

// Image layout of the stand-in.
inline constexpr std::uint32_t kNtHeaderRva = 0x80;
inline constexpr std::uint32_t kTextRva = 0x1000;
inline constexpr std::uint32_t kTextEnd = 0x05F40966; // code end as the measured build's headers give it
inline constexpr std::uint32_t kPrivateCodeRva = 0x05F00000;
inline constexpr std::uint32_t kPrivateCodeEnd = 0x05F40000;
inline constexpr std::uint32_t kHostSectionRva = 0x05F50000; // ".ormel", executable
inline constexpr std::uint32_t kHostSectionSize = 0x1000;
inline constexpr std::uint32_t kExceptionTableRva = 0x0ABCF000;
inline constexpr std::uint32_t kFixedExceptionCount = 299257; // the measured build's .pdata entries
inline constexpr std::uint32_t kHeapRva = 0x0B000000;         // pools, objects and records
inline constexpr std::uint32_t kHeapEnd = 0x0C000000;
inline constexpr std::uint32_t kTimeStamp = 0x6af783d4;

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

struct PedRecord {
    std::uint8_t unknown_000[0x10];
    std::uint8_t flags; // bit 0x20: in a vehicle
    std::uint8_t unknown_011[0x887];
    std::uint64_t vehicle; // object address with tag bits in the low four
    std::uint8_t unknown_8a0[0x70];
    std::uint32_t seat_request; // a seat change under way; 0xFFFFFFFF for none
    std::uint32_t unknown_914;
};
static_assert(offsetof(PedRecord, flags) == 0x10 && offsetof(PedRecord, vehicle) == 0x898);
static_assert(offsetof(PedRecord, seat_request) == 0x910);
inline constexpr std::uint32_t kNoSeatRequest = 0xFFFFFFFF;
inline constexpr std::uint8_t kInVehicleFlag = 0x20;

// The call record a script-command handler receives.
struct CommandCall {
    std::uint64_t* args;
    std::uint64_t* results;
    std::uint32_t arg_count;
    std::uint32_t result_count;
};
static_assert(offsetof(CommandCall, arg_count) == 0x10 && offsetof(CommandCall, result_count) == 0x14);

} // namespace standin::layout
