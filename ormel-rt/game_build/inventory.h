// Inventory, cash, weapons and outfits in the measured game build: the item table,
// a ped's inventory and its transactions, giving and drawing weapons, the weapon
// groups, and the outfit commands. Every value is an offset from the game image
// base unless it says it is a field offset within a record.
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- Item table -------------------------------------------------------------------

// Pointer to the game's item table.
inline constexpr u64 kItemTablePointer = 0xABB75A0;
inline constexpr u64 kItemTableListField = 0x58;  // u64 address of the entries
inline constexpr u64 kItemTableCountField = 0x60; // u16
inline constexpr u64 kItemEntryBytes = 104;
inline constexpr u64 kItemEntryHashField = 0x10; // u32
inline constexpr u64 kItemEntryKindField = 0x18; // u32
// (item table, item hash) -> item record, 0 for none.
inline constexpr u64 kFnItemRecord = 0xB1ED80;
inline constexpr u64 kItemRecordKindField = 0x10; // u32
// (hash, address of a u32 holding the hash, 0): leaves the resolved (label) hash in the u32.
inline constexpr u64 kFnResolveItemHash = 0x3061EF0;

inline constexpr u32 kItemKindWeapon = 0xE68A4A98;
inline constexpr u32 kItemCash = 0x7C407083; // the wallet

// ---- A ped's inventory --------------------------------------------------------------

// (ped id) -> inventory object, 0 for none.
inline constexpr u64 kFnPedInventory = 0x50AB0D0;
inline constexpr u64 kInventoryItemStoreField = 0x190; // the item store lives here
inline constexpr u64 kInventoryAdderField = 0x198;     // u64 object that adds items
inline constexpr u64 kInventorySlotStoreField = 0x10;  // u64
inline constexpr u64 kSlotStoreGroupCountField = 0x60; // u32
inline constexpr u64 kSlotStoreGroupsField = 0x68;     // u64
inline constexpr u32 kSlotStoreMaxGroups = 4096;
// (item store, address of the hash, address of a u32 -1, address of a u32 -1) -> item record, 0 for none.
inline constexpr u64 kFnFindInventoryItem = 0x1AEEB20;
// (item store, hash) -> i32 count.
inline constexpr u64 kFnItemCount = 0xD15860;

// The game's transaction counter: a copy is passed along and advanced when the
// transaction was carried out.
inline constexpr u64 kTransactionCounter = 0xAB3CD80; // u32
// (adder, address of the counter copy, hash, count, kAddTransaction, address of a zero byte).
inline constexpr u64 kFnAddInventoryItem = 0x11FC930;
inline constexpr u32 kAddTransaction = 0xBC9403C8;
// (item store, address of the counter copy, hash, count, kTakeTransaction, 0).
inline constexpr u64 kFnTakeInventoryItem = 0x11FC840;
inline constexpr u32 kTakeTransaction = 0x3B8F078A;

inline constexpr u32 kTakeCashMax = 10000;
inline constexpr u32 kGiveCashMax = 10000000;

// Numbers the inventory system reports (no arguments), in the order they are read.
inline constexpr std::array<u64, 4> kFnInventoryCounters = {0xB7C9E0, 0xB7C910, 0xB7C990, 0xB7CA30};

// ---- Weapons ---------------------------------------------------------------------

// (item store, address of a zeroed u32 out, address of the give record, address of
// kGiveScratchBytes zeroed bytes).
inline constexpr u64 kFnGiveWeapon = 0x2EE4C60;
inline constexpr u64 kGiveRecordBytes = 136;
inline constexpr u64 kGiveScratchBytes = 112;
inline constexpr u64 kGiveRecordWeaponField = 0x64; // u32
inline constexpr u64 kGiveRecordKindField = 0x70;   // u32
inline constexpr u64 kGiveRecordAmmoField = 0x74;   // u32, at most kGiveAmmoMax
inline constexpr u64 kGiveRecordFlagsField = 0x78;  // u32
inline constexpr u32 kGiveRecordKind = 0xBC93F7C8;
inline constexpr u32 kGiveRecordFlags = 0xA1212100;
inline constexpr u32 kGiveAmmoMax = 0x7FFFFFFF;

// A given weapon is drawn once the inventory holds it, or forgotten after this long.
inline constexpr u64 kWeaponDrawWaitMs = 6000;

// (ped id) -> the ped's weapon state record, 0 for none.
inline constexpr u64 kFnPedWeaponState = 0x4F3A1D0;
inline constexpr u64 kWeaponStateFlagsField = 0x1454; // u8
inline constexpr u8 kWeaponStateReadyBit = 0x20;
inline constexpr u64 kWeaponStateStanceField = 0x49; // u8
inline constexpr u8 kWeaponStateStanceBit = 0x10;
// (address of the ped's script handle, 1): readies the ped for a weapon.
inline constexpr u64 kFnReadyPedForWeapon = 0x4AA44C0;
// (ped id) -> the ped's equipment record, 0 for none.
inline constexpr u64 kFnPedEquipment = 0x50E1520;
inline constexpr u64 kEquipmentTargetField = 0x10; // passed by address
// (equipment + 0x10, inventory record + 0x20, 0, address of the request) -> bool.
inline constexpr u64 kFnEquipWeapon = 0x532B80;
inline constexpr u64 kEquipRequestBytes = 48;
inline constexpr u64 kEquipRequestModeField = 0x00;  // u32: 1 with the stance bit, else 2
inline constexpr u64 kEquipRequestKindField = 0x04;  // u32 = 3
inline constexpr u64 kEquipRequestFlagsField = 0x0D; // u16 = 0x0101
inline constexpr u32 kEquipModeWithStance = 1;
inline constexpr u32 kEquipModeOtherwise = 2;
inline constexpr u32 kEquipRequestKind = 3;
inline constexpr u16 kEquipRequestFlags = 0x0101;
inline constexpr u64 kInventoryRecordWeaponField = 0x20; // 16 bytes naming the weapon
// (ped, address of 16 bytes, 0, 0, 0, 1, 0): the script way of drawing.
inline constexpr u64 kFnDrawWeaponScript = 0x4AA3160;

// Script commands: (ped, address of a zeroed u32 receiving the hash, 0, 0) -> 1 result;
// (ped, 7) -> 1 result, non-zero when the ped holds it ready.
inline constexpr u64 kCmdPedWeapon = 0x4A82950;
inline constexpr u64 kCmdPedArmed = 0x4A89230;
// (ped, weapon hash, address of a zeroed i32 receiving the rounds) -> 1 result, non-zero
// when the game could count the rounds in that weapon's clip.
inline constexpr u64 kCmdPedClipRounds = 0x4A81CC0;
inline constexpr u32 kPedArmedQuery = 7;
inline constexpr std::array<u32, 3> kUnarmedWeapons = {0, 0x5595784F, 0xA2719263};

// (weapon hash) -> weapon info, 0 for none.
inline constexpr u64 kFnWeaponInfo = 0x81790;
inline constexpr u64 kWeaponInfoGroupRecordField = 0x10; // u64
inline constexpr u64 kWeaponGroupHashField = 0x2C;       // u32 in the group record

struct WeaponGroup {
    u32 hash;
    std::string_view name;
};
// In list order; a group not here sorts after all of them with an empty name.
inline constexpr std::array<WeaponGroup, 13> kWeaponGroups = {{
    {0x451B04BC, "Machine gun"},
    {0x18D5FA97, "Pistol"},
    {0xDC8FB3E9, ""},
    {0xBE5B8969, "Revolver"},
    {0x39D5C192, "Rifle"},
    {0x33431399, "Shotgun"},
    {0xC6E9A5C5, "SMG"},
    {0xB7BBD827, "Sniper"},
    {0xD49321D4, "Melee"},
    {0xDCE4BB7D, ""},
    {0x5C4C5883, "Thrown"},
    {0xA27A4F9F, "Heavy"},
    {0x29268262, "Stun gun"},
}};
inline constexpr std::array<u32, 3> kWeaponsLeftOut = {0x86C4F67D, 0x06210773, 0x38586BE1};

// ---- Outfits -----------------------------------------------------------------------

// Script commands at fixed offsets.
inline constexpr u64 kCmdNewOutfit = 0x3E8F4A0;        // () -> 1 result, the id
inline constexpr u64 kCmdReleaseOutfit = 0x3E8EE50;    // (id)
inline constexpr u64 kCmdOutfitAddItem = 0x3E82810;    // (id, hash | variant << 32) -> 1 result
inline constexpr u64 kCmdOutfitDescriptor = 0x3E84BB0; // (id) -> 2 results
inline constexpr u64 kCmdOutfitReady = 0x3E89020;      // (descriptor word, descriptor tail) -> 1 result
inline constexpr u64 kCmdApplyOutfit = 0x3E82A30;      // (ped, descriptor word, tail, 0) -> 1 result
inline constexpr u64 kCmdCaptureOutfit = 0x3E83710;    // (ped, id) -> 1 result
inline constexpr u32 kNoFreeOutfitMask = 0xFFFF;       // low 16 bits all set: no outfit

// The outfit records, read under the game's own lock.
inline constexpr u64 kOutfitLock = 0x7895AB8;        // the lock object lives here
inline constexpr u64 kFnTakeLock = 0x4B40;           // (lock)
inline constexpr u64 kFnReleaseLock = 0x4D9DAB0;     // (lock)
inline constexpr u64 kFnOutfitRecord = 0x2772490;    // (id) -> outfit record, 0 for none
inline constexpr u64 kOutfitRecordCountField = 0x4C; // u32
inline constexpr u64 kOutfitRecordItemsField = 0x50; // u64, 8 bytes an item
inline constexpr u32 kOutfitItemsMax = 255;

// (outfit id, kind, address of a zeroed 32-byte request block, address of another)
// -> true when the game took the request to stream the outfit's items in.
inline constexpr u64 kFnRequestOutfitStream = 0x27993D0;
inline constexpr u32 kOutfitStreamKind = 6;
inline constexpr u64 kOutfitStreamBlockBytes = 32;

// A new ped's default outfit is applied once ready, or forgotten after this long.
inline constexpr u64 kPendingOutfitWaitMs = 15000;

} // namespace ormel::game_build
