// Inventories, weapons and outfits: the library's binding against the stand-in
// game's own table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/inventory.h"
#include "standin/game/layout/inventory.h"

namespace {

namespace gb = ormel::game_build;
namespace si = standin::layout::inventory;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingInventory, FunctionOffsets) {
    // The four counters are paired index by index, so their order in the library's array matters.
    // The lock functions belong to the same table and need pairs like the rest.
    expect_functions<si::Fn>(
        {
            {gb::kFnItemRecord, si::Fn::ItemRecord},
            {gb::kFnResolveItemHash, si::Fn::ResolveItemHash},
            {gb::kFnPedInventory, si::Fn::PedInventory},
            {gb::kFnFindInventoryItem, si::Fn::FindInventoryItem},
            {gb::kFnItemCount, si::Fn::ItemCount},
            {gb::kFnAddInventoryItem, si::Fn::AddInventoryItem},
            {gb::kFnTakeInventoryItem, si::Fn::TakeInventoryItem},
            {gb::kFnInventoryCounters[0], si::Fn::InventoryCounter0},
            {gb::kFnInventoryCounters[1], si::Fn::InventoryCounter1},
            {gb::kFnInventoryCounters[2], si::Fn::InventoryCounter2},
            {gb::kFnInventoryCounters[3], si::Fn::InventoryCounter3},
            {gb::kFnGiveWeapon, si::Fn::GiveWeapon},
            {gb::kFnPedWeaponState, si::Fn::PedWeaponState},
            {gb::kFnReadyPedForWeapon, si::Fn::ReadyPedForWeapon},
            {gb::kFnPedEquipment, si::Fn::PedEquipment},
            {gb::kFnEquipWeapon, si::Fn::EquipWeapon},
            {gb::kFnDrawWeaponScript, si::Fn::DrawWeaponScript},
            {gb::kFnWeaponInfo, si::Fn::WeaponInfo},
            {gb::kFnTakeLock, si::Fn::TakeLock},
            {gb::kFnReleaseLock, si::Fn::ReleaseLock},
            {gb::kFnOutfitRecord, si::Fn::OutfitRecord},
            {gb::kFnRequestOutfitStream, si::Fn::RequestOutfitStream},
        },
        si::kFunctions);
}

TEST(BindingInventory, CommandsAtFixedOffsets) {
    // Every entry of the command table must be paired exactly once: the helper compares the counts
    // first, then rejects a repeated command, so a repeat cannot stand in for an omitted one.
    expect_slots<si::Cmd>(
        {
            {gb::kCmdPedWeapon, si::Cmd::PedWeapon},
            {gb::kCmdPedArmed, si::Cmd::PedArmed},
            {gb::kCmdPedClipRounds, si::Cmd::PedClipRounds},
            {gb::kCmdNewOutfit, si::Cmd::NewOutfit},
            {gb::kCmdReleaseOutfit, si::Cmd::ReleaseOutfit},
            {gb::kCmdOutfitAddItem, si::Cmd::OutfitAddItem},
            {gb::kCmdOutfitDescriptor, si::Cmd::OutfitDescriptor},
            {gb::kCmdOutfitReady, si::Cmd::OutfitReady},
            {gb::kCmdApplyOutfit, si::Cmd::ApplyOutfit},
            {gb::kCmdCaptureOutfit, si::Cmd::CaptureOutfit},
        },
        si::kCommands);
}

TEST(BindingInventory, DataOffsets) {
    // The helper stops at once if the number of pairs differs from the table's size, before any
    // offset is compared.
    expect_slots<si::Data>(
        {
            {gb::kItemTablePointer, si::Data::ItemTable},
            {gb::kTransactionCounter, si::Data::TransactionCounter},
            {gb::kOutfitLock, si::Data::OutfitLock},
        },
        si::kData);
}

TEST(BindingInventory, RecordLayouts) {
    EXPECT_EQ(gb::kItemTableListField, offsetof(si::ItemTable, list));
    EXPECT_EQ(gb::kItemTableCountField, offsetof(si::ItemTable, count));
    // Walking the item list relies on this stride; a wrong size would still read the first entry
    // correctly and drift from the second one on.
    EXPECT_EQ(gb::kItemEntryBytes, sizeof(si::ItemEntry));
    EXPECT_EQ(gb::kItemEntryHashField, offsetof(si::ItemEntry, hash));
    EXPECT_EQ(gb::kItemEntryKindField, offsetof(si::ItemEntry, kind));
    // The kind in the item record is a different field from the kind in the list entry above, and
    // each has its own offset. The bank test holds this one to its currency component too.
    EXPECT_EQ(gb::kItemRecordKindField, offsetof(si::ItemRecord, kind));
    EXPECT_EQ(gb::kItemKindWeapon, si::kKindWeapon);
    EXPECT_EQ(gb::kItemCash, si::kItemCash);
    EXPECT_EQ(gb::kInventoryItemStoreField, offsetof(si::InventoryObject, item_store));
    // The bank's kInventoryOwnerField is compared with this same member.
    EXPECT_EQ(gb::kInventoryAdderField, offsetof(si::InventoryObject, adder));
    EXPECT_EQ(gb::kInventorySlotStoreField, offsetof(si::InventoryObject, slots));
    EXPECT_EQ(gb::kSlotStoreGroupCountField, offsetof(si::SlotStore, group_count));
    EXPECT_EQ(gb::kSlotStoreGroupsField, offsetof(si::SlotStore, groups));
    // Adding and taking each have their own transaction value, so the two are checked apart.
    EXPECT_EQ(gb::kAddTransaction, si::kAddTransaction);
    EXPECT_EQ(gb::kTakeTransaction, si::kTakeTransaction);

    EXPECT_EQ(gb::kGiveRecordBytes, sizeof(si::GiveRecord));
    EXPECT_EQ(gb::kGiveScratchBytes, si::kGiveScratch);
    EXPECT_EQ(gb::kGiveRecordWeaponField, offsetof(si::GiveRecord, weapon));
    EXPECT_EQ(gb::kGiveRecordKindField, offsetof(si::GiveRecord, kind));
    EXPECT_EQ(gb::kGiveRecordAmmoField, offsetof(si::GiveRecord, ammo));
    EXPECT_EQ(gb::kGiveRecordFlagsField, offsetof(si::GiveRecord, flags));
    // The names are close: the constants ending in Field are offsets into the record, while these
    // two are the values that belong at those offsets.
    EXPECT_EQ(gb::kGiveRecordKind, si::kGiveKind);
    EXPECT_EQ(gb::kGiveRecordFlags, si::kGiveFlags);
    // The ready bit and the stance bit live in two different fields, so each bit is only
    // meaningful with the offset checked just before it.
    EXPECT_EQ(gb::kWeaponStateFlagsField, offsetof(si::WeaponState, flags));
    EXPECT_EQ(gb::kWeaponStateReadyBit, si::kReadyBit);
    EXPECT_EQ(gb::kWeaponStateStanceField, offsetof(si::WeaponState, stance));
    EXPECT_EQ(gb::kWeaponStateStanceBit, si::kStanceBit);
    // Besides the three member offsets, the full size has to match, because a buffer sized from
    // the library's constant must cover the whole request.
    EXPECT_EQ(gb::kEquipRequestBytes, sizeof(si::EquipRequest));
    EXPECT_EQ(gb::kEquipRequestModeField, offsetof(si::EquipRequest, mode));
    EXPECT_EQ(gb::kEquipRequestKindField, offsetof(si::EquipRequest, kind));
    EXPECT_EQ(gb::kEquipRequestFlagsField, offsetof(si::EquipRequest, flags));
    EXPECT_EQ(gb::kEquipmentTargetField, si::kEquipmentTarget);
    EXPECT_EQ(gb::kInventoryRecordWeaponField, offsetof(si::InventoryRecord, weapon_words));
    // The group hash takes two steps: this offset leads from the weapon info to its group record,
    // and the next one is counted from the start of that record, not from the weapon info.
    EXPECT_EQ(gb::kWeaponInfoGroupRecordField, offsetof(si::WeaponInfo, group_record));
    EXPECT_EQ(gb::kWeaponGroupHashField, offsetof(si::WeaponGroupRecord, hash));
    // The count tells how many items the other field holds, so a mismatch in either offset would
    // spoil a read of the list.
    EXPECT_EQ(gb::kOutfitRecordCountField, offsetof(si::OutfitRecordLayout, count));
    EXPECT_EQ(gb::kOutfitRecordItemsField, offsetof(si::OutfitRecordLayout, items));
    // The stream kind and the block size are compared as values, not as offsets into a record.
    EXPECT_EQ(gb::kOutfitStreamKind, si::kOutfitStreamKind);
    EXPECT_EQ(gb::kOutfitStreamBlockBytes, si::kOutfitStreamBlock);
}

} // namespace
