// Entity pools and game objects of the measured game build: where the game keeps its
// pools, how their records and objects are laid out, and the game functions that
// work on entities. Every value is an offset from the game image base unless it
// says it is a field offset within a record.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// Pointers to the pool records, by pool index (0 peds, 1 vehicles, 2 objects,
// 3 buildings, 4 model infos).
inline constexpr u32 kPoolCount = 5;
inline constexpr std::array<u64, kPoolCount> kPoolRecordPointer = {
    0xABB6918, // peds
    0xABBE8C8, // vehicles
    0xABBE2E8, // objects
    0xA9EC938, // buildings
    0xA4B9C40, // model infos
};

// Pool record fields.
inline constexpr u64 kPoolItemsField = 0x00;     // u64 address of item 0
inline constexpr u64 kPoolItemSizeField = 0x08;  // u32
inline constexpr u64 kPoolItemCountField = 0x0C; // u32
inline constexpr u64 kPoolFlagsField = 0x28;     // u64 address of one u32 flag word per item
inline constexpr u64 kPoolLiveMaskField = 0x30;  // u32: an item is live when its flag word has all of these

// The framework never takes more items of a pool than this, whatever the count says.
inline constexpr u32 kPoolItemCap = 0x20000;
// Pool handle: the generation bits of the flag word, OR the item's index.
inline constexpr u32 kPoolHandleGenerationMask = 0x7FE0000;
inline constexpr u32 kPoolHandleIndexMask = 0x1FFFF;

// Game object fields.
inline constexpr u64 kObjectMethodsField = 0x00;      // u64 address of the method table
inline constexpr u64 kObjectRightField = 0x40;        // three f32
inline constexpr u64 kObjectForwardField = 0x50;      // three f32
inline constexpr u64 kObjectUpField = 0x60;           // three f32
inline constexpr u64 kObjectSectorXField = 0x70;      // f32 x within the sector
inline constexpr u64 kObjectSectorYField = 0x74;      // f32 y within the sector
inline constexpr u64 kObjectZField = 0x78;            // f32
inline constexpr u64 kObjectSectorIndexXField = 0x7C; // i16
inline constexpr u64 kObjectSectorIndexYField = 0x7E; // i16
inline constexpr u64 kObjectIdField = 0x9C;           // u32 id for the component lookups
inline constexpr float kSectorMetres = 32.0f;

// Method-table entries.
inline constexpr u64 kMethodMove = 0x178;
inline constexpr u64 kMethodTurn = 0x180;
// The move and turn methods whose arguments are known; any other is not called.
inline constexpr std::array<u64, 2> kKnownMoveMethods = {0x52AE150, 0x1A57430};
inline constexpr std::array<u64, 3> kKnownTurnMethods = {0x1A3A670, 0x1A3A160, 0x5CAE750};

// (object, address of two zeroed u64 words, 2): fills the object's script handle.
inline constexpr u64 kFnScriptHandleOfObject = 0x2A6520;
// (address of the two handle words) -> object address, 0 for none.
inline constexpr u64 kFnObjectOfScriptHandle = 0x350170;
// (object id) -> physics record, 0 for none.
inline constexpr u64 kFnPhysicsOfId = 0x50BB780;
// (physics record, address of 16 zeroed bytes): fills x, y, z in m/s.
inline constexpr u64 kFnReadVelocity = 0x4E40A00;
// (physics record, address of four f32 {x, y, z, 0}).
inline constexpr u64 kFnWriteVelocity = 0x1E3B80;
// (object, address of current, address of maximum), both f32.
inline constexpr u64 kFnReadHealth = 0x2BA4E0;

// The vehicle a ped sits in, first way: the seat component of the ped's id, its
// pointer to the seat record, the record's flag and the vehicle's id in it.
inline constexpr u64 kFnSeatComponentOfId = 0x4DA6540;
inline constexpr u64 kSeatComponentRecordField = 0x1080; // u64
inline constexpr u64 kSeatRecordFlagsField = 0xB4;       // u8
inline constexpr u8 kSeatRecordSeatedBit = 0x2;
inline constexpr u64 kSeatRecordVehicleIdField = 0xF8; // u32
inline constexpr u64 kFnVehicleOfId = 0xBC0170;        // (vehicle id) -> vehicle object
// Second way: the ped record of the ped's id.
inline constexpr u64 kFnPedRecordOfId = 0x4DD7540;
inline constexpr u64 kPedRecordFlagsField = 0x10; // u8
inline constexpr u8 kPedRecordInVehicleBit = 0x20;
inline constexpr u64 kPedRecordVehicleField = 0x898; // u64, low bits are tags
inline constexpr u64 kPedRecordVehicleTagBits = 0xF;

// The player's ped object (u64).
inline constexpr u64 kPlayerPedPointer = 0xAB56E38;

} // namespace ormel::game_build
