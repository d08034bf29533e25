// The stand-in game's own description of items, inventories, weapons and outfits in
// the game build it plays: the item table, a ped's inventory and its transactions,
// giving and drawing weapons, weapon groups and the outfit commands. Written
// independently of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::inventory {

enum class Fn : std::uint16_t {
    // Items and inventories.
    ItemRecord,
    ResolveItemHash,
    PedInventory,
    FindInventoryItem,
    ItemCount,
    AddInventoryItem,
    TakeInventoryItem,
    InventoryCounter0,
    InventoryCounter1,
    InventoryCounter2,
    InventoryCounter3,
    // Weapons.
    GiveWeapon,
    PedWeaponState,
    ReadyPedForWeapon,
    PedEquipment,
    EquipWeapon,
    DrawWeaponScript,
    WeaponInfo,
    // Outfit records under the game's lock.
    TakeLock,
    ReleaseLock,
    OutfitRecord,
    // Streaming an outfit's items in.
    RequestOutfitStream,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ItemRecord, 0x00B1ED80, "item_record", false},
    {Fn::ResolveItemHash, 0x03061EF0, "resolve_item_hash", false},
    {Fn::PedInventory, 0x050AB0D0, "ped_inventory", false},
    {Fn::FindInventoryItem, 0x01AEEB20, "find_inventory_item", false},
    {Fn::ItemCount, 0x00D15860, "item_count", false},
    {Fn::AddInventoryItem, 0x011FC930, "add_inventory_item", false},
    {Fn::TakeInventoryItem, 0x011FC840, "take_inventory_item", false},
    {Fn::InventoryCounter0, 0x00B7C9E0, "inventory_counter_0", false},
    {Fn::InventoryCounter1, 0x00B7C910, "inventory_counter_1", false},
    {Fn::InventoryCounter2, 0x00B7C990, "inventory_counter_2", false},
    {Fn::InventoryCounter3, 0x00B7CA30, "inventory_counter_3", false},
    {Fn::GiveWeapon, 0x02EE4C60, "give_weapon", false},
    {Fn::PedWeaponState, 0x04F3A1D0, "ped_weapon_state", false},
    {Fn::ReadyPedForWeapon, 0x04AA44C0, "ready_ped_for_weapon", false},
    {Fn::PedEquipment, 0x050E1520, "ped_equipment", false},
    {Fn::EquipWeapon, 0x00532B80, "equip_weapon", false},
    {Fn::DrawWeaponScript, 0x04AA3160, "draw_weapon_script", false},
    {Fn::WeaponInfo, 0x00081790, "weapon_info", false},
    {Fn::TakeLock, 0x00004B40, "take_lock", false},
    {Fn::ReleaseLock, 0x04D9DAB0, "release_lock", false},
    {Fn::OutfitRecord, 0x02772490, "outfit_record", false},
    {Fn::RequestOutfitStream, 0x027993D0, "request_outfit_stream", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Script commands at fixed offsets.
enum class Cmd : std::uint16_t {
    PedWeapon,
    PedArmed,
    PedClipRounds,
    NewOutfit,
    ReleaseOutfit,
    OutfitAddItem,
    OutfitDescriptor,
    OutfitReady,
    ApplyOutfit,
    CaptureOutfit,
    Count
};

using CommandSlot = CommandSlotOf<Cmd>;

inline constexpr CommandSlot kCommands[] = {
    {Cmd::PedWeapon, 0x04A82950, "ped_weapon", 5, 1},
    {Cmd::PedArmed, 0x04A89230, "ped_armed", 3, 1},
    {Cmd::PedClipRounds, 0x04A81CC0, "ped_clip_rounds", 4, 1},
    {Cmd::NewOutfit, 0x03E8F4A0, "new_outfit", 0, 1},
    {Cmd::ReleaseOutfit, 0x03E8EE50, "release_outfit", 1, 0},
    {Cmd::OutfitAddItem, 0x03E82810, "outfit_add_item", 2, 1},
    {Cmd::OutfitDescriptor, 0x03E84BB0, "outfit_descriptor", 1, 2},
    {Cmd::OutfitReady, 0x03E89020, "outfit_ready", 2, 1},
    {Cmd::ApplyOutfit, 0x03E82A30, "apply_outfit", 5, 1},
    {Cmd::CaptureOutfit, 0x03E83710, "capture_outfit", 3, 1},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { ItemTable, TransactionCounter, OutfitLock, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::ItemTable, 0x0ABB75A0, 8},
    {Data::TransactionCounter, 0x0AB3CD80, 4},
    {Data::OutfitLock, 0x07895AB8, 0x28}, // the lock object itself
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

struct ItemTable {
    std::uint8_t unknown_00[0x58];
    std::uint64_t list;
    std::uint16_t count;
    std::uint8_t unknown_62[6];
};
static_assert(offsetof(ItemTable, list) == 0x58 && offsetof(ItemTable, count) == 0x60);

struct ItemEntry {
    std::uint8_t unknown_00[0x10];
    std::uint32_t hash;
    std::uint32_t unknown_14;
    std::uint32_t kind;
    std::uint8_t unknown_1c[0x4C];
};
static_assert(sizeof(ItemEntry) == 104 && offsetof(ItemEntry, hash) == 0x10 && offsetof(ItemEntry, kind) == 0x18);

struct ItemRecord {
    std::uint8_t unknown_00[0x10];
    std::uint32_t kind;
    std::uint32_t unknown_14;
};
static_assert(offsetof(ItemRecord, kind) == 0x10);

inline constexpr std::uint32_t kKindWeapon = 0xE68A4A98;
inline constexpr std::uint32_t kItemCash = 0x7C407083;

struct InventoryObject {
    std::uint8_t unknown_000[0x10];
    std::uint64_t slots;
    std::uint8_t unknown_018[0x178];
    std::uint64_t item_store; // the store lives here; the word is the stand-in's tag
    std::uint64_t adder;
};
static_assert(offsetof(InventoryObject, slots) == 0x10 && offsetof(InventoryObject, item_store) == 0x190);
static_assert(offsetof(InventoryObject, adder) == 0x198);

struct SlotStore {
    std::uint8_t unknown_00[0x60];
    std::uint32_t group_count;
    std::uint32_t unknown_64;
    std::uint64_t groups;
};
static_assert(offsetof(SlotStore, group_count) == 0x60 && offsetof(SlotStore, groups) == 0x68);

// What an inventory keeps of one item; the 16 bytes at 0x20 name a weapon.
struct InventoryRecord {
    std::uint8_t unknown_00[0x20];
    std::uint64_t weapon_words[2]; // weapon hash in the high half of the first
};
static_assert(offsetof(InventoryRecord, weapon_words) == 0x20);

inline constexpr std::uint32_t kAddTransaction = 0xBC9403C8;
inline constexpr std::uint32_t kTakeTransaction = 0x3B8F078A;

struct GiveRecord {
    std::uint8_t unknown_00[0x64];
    std::uint32_t weapon;
    std::uint8_t unknown_68[8];
    std::uint32_t kind;
    std::uint32_t ammo;
    std::uint32_t flags;
    std::uint8_t unknown_7c[0xC];
};
static_assert(sizeof(GiveRecord) == 136 && offsetof(GiveRecord, weapon) == 0x64);
static_assert(offsetof(GiveRecord, kind) == 0x70 && offsetof(GiveRecord, ammo) == 0x74);
static_assert(offsetof(GiveRecord, flags) == 0x78);
inline constexpr std::uint32_t kGiveKind = 0xBC93F7C8;
inline constexpr std::uint32_t kGiveFlags = 0xA1212100;
inline constexpr std::uint32_t kGiveScratch = 112;

struct WeaponState {
    std::uint8_t unknown_0000[0x49];
    std::uint8_t stance; // bit 0x10
    std::uint8_t unknown_004a[0x140A];
    std::uint8_t flags; // bit 0x20: ready for a weapon
};
static_assert(offsetof(WeaponState, stance) == 0x49 && offsetof(WeaponState, flags) == 0x1454);
inline constexpr std::uint8_t kStanceBit = 0x10;
inline constexpr std::uint8_t kReadyBit = 0x20;

struct EquipRequest {
    std::uint32_t mode; // 1 with the stance bit, else 2
    std::uint32_t kind; // 3
    std::uint8_t unknown_08[5];
    std::uint16_t flags; // 0x0101, unaligned
    std::uint8_t unknown_0f[0x21];
} __attribute__((packed));
static_assert(sizeof(EquipRequest) == 48 && offsetof(EquipRequest, flags) == 0x0D);
inline constexpr std::uint32_t kEquipmentTarget = 0x10;

struct WeaponInfo {
    std::uint8_t unknown_00[0x10];
    std::uint64_t group_record;
};
static_assert(offsetof(WeaponInfo, group_record) == 0x10);
struct WeaponGroupRecord {
    std::uint8_t unknown_00[0x2C];
    std::uint32_t hash;
};
static_assert(offsetof(WeaponGroupRecord, hash) == 0x2C);

struct OutfitRecordLayout {
    std::uint8_t unknown_00[0x4C];
    std::uint32_t count;
    std::uint64_t items; // (hash, variant) pairs
};
static_assert(offsetof(OutfitRecordLayout, count) == 0x4C && offsetof(OutfitRecordLayout, items) == 0x50);
// The outfit stream request: the kind of request and its two blocks.
inline constexpr std::uint32_t kOutfitStreamKind = 6;
inline constexpr std::uint32_t kOutfitStreamBlock = 32;

} // namespace standin::layout::inventory
