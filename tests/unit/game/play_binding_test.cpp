// The library's binding of inventories, weapons, outfits, blips, the waypoint,
// probes, player and ped state, cameras, on-screen text and the game's languages,
// entry by entry against the stand-in game's own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/game_build/language.h"
#include "ormel-rt/game_build/text.h"
#include "ormel-rt/game_build/world.h"
#include "standin/game/game_layout.h"
#include "standin/game/play_layout.h"
#include "standin/game/world_layout.h"

namespace {

namespace gb = ormel::game_build;
namespace pl = standin::play;
using ormel::u64;

TEST(GamePlayBinding, FunctionOffsets) {
    struct Pair {
        u64 binding;
        pl::Fn stand_in;
    };
    const Pair pairs[] = {
        {gb::kFnItemRecord, pl::Fn::ItemRecord},
        {gb::kFnResolveItemHash, pl::Fn::ResolveItemHash},
        {gb::kFnPedInventory, pl::Fn::PedInventory},
        {gb::kFnFindInventoryItem, pl::Fn::FindInventoryItem},
        {gb::kFnItemCount, pl::Fn::ItemCount},
        {gb::kFnAddInventoryItem, pl::Fn::AddInventoryItem},
        {gb::kFnTakeInventoryItem, pl::Fn::TakeInventoryItem},
        {gb::kFnInventoryCounters[0], pl::Fn::InventoryCounter0},
        {gb::kFnInventoryCounters[1], pl::Fn::InventoryCounter1},
        {gb::kFnInventoryCounters[2], pl::Fn::InventoryCounter2},
        {gb::kFnInventoryCounters[3], pl::Fn::InventoryCounter3},
        {gb::kFnGiveWeapon, pl::Fn::GiveWeapon},
        {gb::kFnPedWeaponState, pl::Fn::PedWeaponState},
        {gb::kFnReadyPedForWeapon, pl::Fn::ReadyPedForWeapon},
        {gb::kFnPedEquipment, pl::Fn::PedEquipment},
        {gb::kFnEquipWeapon, pl::Fn::EquipWeapon},
        {gb::kFnDrawWeaponScript, pl::Fn::DrawWeaponScript},
        {gb::kFnWeaponInfo, pl::Fn::WeaponInfo},
        {gb::kFnTakeLock, pl::Fn::TakeLock},
        {gb::kFnReleaseLock, pl::Fn::ReleaseLock},
        {gb::kFnOutfitRecord, pl::Fn::OutfitRecord},
        {gb::kFnTextLabel, pl::Fn::TextLabel},
        {gb::kFnShowNotification, pl::Fn::ShowNotification},
        {gb::kFnShowHelpText, pl::Fn::ShowHelpText},
        {gb::kFnFillMessage, pl::Fn::FillMessage},
        {gb::kFnShowSubtitle, pl::Fn::ShowSubtitle},
        {gb::kFnGameAlloc, pl::Fn::GameAlloc},
        {gb::kFnBlipOfId, pl::Fn::BlipOfId},
        {gb::kFnCreateBlip, pl::Fn::CreateBlip},
        {gb::kFnDeleteBlip, pl::Fn::DeleteBlip},
        {gb::kFnNameBlip, pl::Fn::NameBlip},
        {gb::kFnMakeGameString, pl::Fn::MakeGameString},
        {gb::kFnReleaseGameString, pl::Fn::ReleaseGameString},
        {gb::kFnSetWaypoint, pl::Fn::SetWaypoint},
        {gb::kFnGroundHeight, pl::Fn::GroundHeight},
        {gb::kFnPlayerRecordOfId, pl::Fn::PlayerRecordOfId},
        {gb::kFnSetWantedLevel, pl::Fn::SetWantedLevel},
        {gb::kFnPedSkeleton, pl::Fn::PedSkeleton},
        {gb::kFnBoneIndex, pl::Fn::BoneIndex},
    };
    // Collects the functions that have a row, for the coverage check over pl::kFunctions below.
    std::set<pl::Fn> compared;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(pl::kFunctions[static_cast<int>(p.stand_in)].name);
        // The row is found by the enumerator's value, so pl::kFunctions must stay in the order of
        // pl::Fn.
        EXPECT_EQ(p.binding, pl::kFunctions[static_cast<int>(p.stand_in)].rva);
        // Fails if a function is listed twice.
        EXPECT_TRUE(compared.insert(p.stand_in).second);
    }
    // Checks coverage only: a shared slot must have a row and a private one must not. Whether the
    // pieces collide in memory is left to TheStandInsPiecesDoNotOverlap.
    for (const pl::FunctionSlot& f : pl::kFunctions) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(compared.count(f.fn) == 1, !f.stand_in_only);
    }
    // The apply operation is reached through the game's jump at its table entry.
    const pl::CodeBytes& apply = pl::kLanguageCode[1];
    ASSERT_EQ(apply.rva, gb::kSettingsApply);
    // Signed, because the jump may lead backwards as well as forwards.
    std::int32_t rel;
    // The displacement begins one byte in, after the opcode, and so need not be aligned for a
    // 32-bit read; memcpy avoids depending on that.
    std::memcpy(&rel, apply.bytes + 1, 4);
    EXPECT_EQ(apply.rva + 5 + rel, pl::kFunctions[static_cast<int>(pl::Fn::ApplySettings)].rva);
}

TEST(GamePlayBinding, CommandsAtFixedOffsets) {
    struct Pair {
        u64 binding;
        pl::Cmd stand_in;
    };
    const Pair pairs[] = {
        {gb::kCmdPedWeapon, pl::Cmd::PedWeapon},
        {gb::kCmdPedArmed, pl::Cmd::PedArmed},
        {gb::kCmdNewOutfit, pl::Cmd::NewOutfit},
        {gb::kCmdReleaseOutfit, pl::Cmd::ReleaseOutfit},
        {gb::kCmdOutfitAddItem, pl::Cmd::OutfitAddItem},
        {gb::kCmdOutfitDescriptor, pl::Cmd::OutfitDescriptor},
        {gb::kCmdOutfitReady, pl::Cmd::OutfitReady},
        {gb::kCmdApplyOutfit, pl::Cmd::ApplyOutfit},
        {gb::kCmdCaptureOutfit, pl::Cmd::CaptureOutfit},
        {gb::kCmdStartProbe, pl::Cmd::StartProbe},
        {gb::kCmdProbeResult, pl::Cmd::ProbeResult},
        {gb::kCmdScriptGroundZ, pl::Cmd::ScriptGroundZ},
        {gb::kCmdEntityInterior, pl::Cmd::EntityInterior},
        {gb::kCmdSetGroupRelation, pl::Cmd::SetGroupRelation},
        {gb::kCmdPedLifeState, pl::Cmd::PedLifeState},
        {gb::kCmdSetPedAccuracy, pl::Cmd::SetPedAccuracy},
        {gb::kGameCamera.position, pl::Cmd::CameraPosition},
        {gb::kGameCamera.rotation, pl::Cmd::CameraRotation},
        {gb::kGameCamera.fov, pl::Cmd::CameraFov},
        {gb::kSecondCamera.position, pl::Cmd::SecondCameraPosition},
        {gb::kSecondCamera.rotation, pl::Cmd::SecondCameraRotation},
        {gb::kSecondCamera.fov, pl::Cmd::SecondCameraFov},
    };
    // A command added to pl::kCommands without a row here fails at once, before single offsets are
    // compared.
    ASSERT_EQ(std::size(pairs), std::size(pl::kCommands));
    for (const Pair& p : pairs) {
        SCOPED_TRACE(pl::kCommands[static_cast<int>(p.stand_in)].name);
        // The enumerator serves as the index again, so pl::kCommands must keep the order of
        // pl::Cmd.
        EXPECT_EQ(p.binding, pl::kCommands[static_cast<int>(p.stand_in)].rva);
    }
}

TEST(GamePlayBinding, DataOffsetsAndCode) {
    struct Pair {
        u64 binding;
        pl::Data stand_in;
    };
    // The rows may stand in any order, because the lookup goes through the enumerator and not
    // through the position in this list.
    const Pair pairs[] = {
        {gb::kItemTablePointer, pl::Data::ItemTable},
        {gb::kTransactionCounter, pl::Data::TransactionCounter},
        {gb::kOutfitLock, pl::Data::OutfitLock},
        {gb::kBlipManagerPointer, pl::Data::BlipManager},
        {gb::kPositionBlipInfoMethods, pl::Data::PositionBlipInfoMethods},
        {gb::kWaypointPointer, pl::Data::Waypoint},
        {gb::kFeedPointer, pl::Data::Feed},
        {gb::kSubtitlePointer, pl::Data::Subtitles},
        {gb::kLanguageRowCount, pl::Data::LanguageRowCount},
        {gb::kLanguageRowsPointer, pl::Data::LanguageRows},
        {gb::kCurrentLanguageKey, pl::Data::CurrentLanguage},
        {gb::kSettingsHolderPointer, pl::Data::SettingsHolder},
        {gb::kSettingsMethods, pl::Data::SettingsMethods},
    };
    ASSERT_EQ(std::size(pairs), std::size(pl::kData));
    // The enumerator's number is printed on failure, to tell which entry of pl::Data disagrees.
    for (const Pair& p : pairs)
        EXPECT_EQ(p.binding, pl::kData[static_cast<int>(p.stand_in)].rva) << static_cast<int>(p.stand_in);

    // The loop below indexes both lists with one counter, so their lengths must agree before it
    // starts.
    ASSERT_EQ(gb::kLanguageCodeSpots.size(), std::size(pl::kLanguageCode));
    for (size_t i = 0; i < gb::kLanguageCodeSpots.size(); ++i) {
        const gb::CodeSpot& spot = gb::kLanguageCodeSpots[i];
        const pl::CodeBytes& code = pl::kLanguageCode[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(spot.offset, code.rva);
        // Must hold before the memcmp below, which reads code.size bytes from both sides and would
        // run past a shorter spot. Since ASSERT leaves the whole test, the remaining spots are not
        // compared after a length mismatch.
        ASSERT_EQ(spot.bytes.size(), code.size);
        EXPECT_EQ(0, std::memcmp(spot.bytes.data(), code.bytes, code.size));
    }
    // These two are entry points in the game's own code, so they are compared with the constants
    // for those entries and not with a row of pl::kFunctions.
    EXPECT_EQ(gb::kSettingsRecordOf, pl::kSettingsRecordAccessor);
    EXPECT_EQ(gb::kSettingsApply, pl::kApplySettingsEntry);
}

TEST(GamePlayBinding, RecordLayouts) {
    EXPECT_EQ(gb::kItemTableListField, offsetof(pl::ItemTable, list));
    EXPECT_EQ(gb::kItemTableCountField, offsetof(pl::ItemTable, count));
    // Checks the step between entries in an array. The field offsets below could all agree while a
    // member added at the end changed this size.
    EXPECT_EQ(gb::kItemEntryBytes, sizeof(pl::ItemEntry));
    EXPECT_EQ(gb::kItemEntryHashField, offsetof(pl::ItemEntry, hash));
    EXPECT_EQ(gb::kItemEntryKindField, offsetof(pl::ItemEntry, kind));
    // ItemEntry and ItemRecord are different structs that both have a kind, so each offset is
    // checked on its own; equal names do not imply equal positions.
    EXPECT_EQ(gb::kItemRecordKindField, offsetof(pl::ItemRecord, kind));
    EXPECT_EQ(gb::kItemKindWeapon, pl::kKindWeapon);
    EXPECT_EQ(gb::kItemCash, pl::kItemCash);
    EXPECT_EQ(gb::kInventoryItemStoreField, offsetof(pl::InventoryObject, item_store));
    EXPECT_EQ(gb::kInventoryAdderField, offsetof(pl::InventoryObject, adder));
    EXPECT_EQ(gb::kInventorySlotStoreField, offsetof(pl::InventoryObject, slots));
    EXPECT_EQ(gb::kSlotStoreGroupCountField, offsetof(pl::SlotStore, group_count));
    EXPECT_EQ(gb::kSlotStoreGroupsField, offsetof(pl::SlotStore, groups));
    EXPECT_EQ(gb::kAddTransaction, pl::kAddTransaction);
    EXPECT_EQ(gb::kTakeTransaction, pl::kTakeTransaction);

    // The record is checked by size, then by the position of its fields, and lastly by the fixed
    // kind and flags. Any one of these can be wrong while the others agree.
    EXPECT_EQ(gb::kGiveRecordBytes, sizeof(pl::GiveRecord));
    EXPECT_EQ(gb::kGiveScratchBytes, pl::kGiveScratch);
    EXPECT_EQ(gb::kGiveRecordWeaponField, offsetof(pl::GiveRecord, weapon));
    EXPECT_EQ(gb::kGiveRecordKindField, offsetof(pl::GiveRecord, kind));
    EXPECT_EQ(gb::kGiveRecordAmmoField, offsetof(pl::GiveRecord, ammo));
    EXPECT_EQ(gb::kGiveRecordFlagsField, offsetof(pl::GiveRecord, flags));
    EXPECT_EQ(gb::kGiveRecordKind, pl::kGiveKind);
    EXPECT_EQ(gb::kGiveRecordFlags, pl::kGiveFlags);
    // A flag needs two facts to be right, the offset of its word and the bit within it, so each
    // pair of lines here belongs together.
    EXPECT_EQ(gb::kWeaponStateFlagsField, offsetof(pl::WeaponState, flags));
    EXPECT_EQ(gb::kWeaponStateReadyBit, pl::kReadyBit);
    EXPECT_EQ(gb::kWeaponStateStanceField, offsetof(pl::WeaponState, stance));
    EXPECT_EQ(gb::kWeaponStateStanceBit, pl::kStanceBit);
    EXPECT_EQ(gb::kEquipRequestBytes, sizeof(pl::EquipRequest));
    EXPECT_EQ(gb::kEquipRequestModeField, offsetof(pl::EquipRequest, mode));
    EXPECT_EQ(gb::kEquipRequestKindField, offsetof(pl::EquipRequest, kind));
    EXPECT_EQ(gb::kEquipRequestFlagsField, offsetof(pl::EquipRequest, flags));
    EXPECT_EQ(gb::kEquipmentTargetField, pl::kEquipmentTarget);
    EXPECT_EQ(gb::kInventoryRecordWeaponField, offsetof(pl::InventoryRecord, weapon_words));
    EXPECT_EQ(gb::kWeaponInfoGroupRecordField, offsetof(pl::WeaponInfo, group_record));
    EXPECT_EQ(gb::kWeaponGroupHashField, offsetof(pl::WeaponGroupRecord, hash));
    EXPECT_EQ(gb::kOutfitRecordCountField, offsetof(pl::OutfitRecordLayout, count));
    EXPECT_EQ(gb::kOutfitRecordItemsField, offsetof(pl::OutfitRecordLayout, items));

    EXPECT_EQ(gb::kBlipInfoField, offsetof(pl::BlipObject, info));
    EXPECT_EQ(gb::kBlipIdField, offsetof(pl::BlipObject, id));
    // The total size is checked along with the members, because agreeing offsets say nothing about
    // bytes that follow the last one.
    EXPECT_EQ(gb::kPositionBlipInfoBytes, sizeof(pl::PositionBlipInfo));
    EXPECT_EQ(gb::kBlipInfoMethodsField, offsetof(pl::PositionBlipInfo, methods));
    EXPECT_EQ(gb::kBlipInfoTagField, offsetof(pl::PositionBlipInfo, tag));
    EXPECT_EQ(gb::kPositionBlipInfoTag, pl::kPositionBlipTag);
    EXPECT_EQ(gb::kBlipInfoPositionField, offsetof(pl::PositionBlipInfo, position));
    EXPECT_EQ(gb::kBlipInfoTailField, offsetof(pl::PositionBlipInfo, tail));
    EXPECT_EQ(gb::kBlipInfoDestroyMethod, pl::kDestroySlot);
    EXPECT_EQ(gb::kGameStringBytes, sizeof(pl::GameString));
    EXPECT_EQ(gb::kWaypointTargetField, offsetof(pl::Waypoint, target));
    EXPECT_EQ(gb::kWaypointSetField, offsetof(pl::Waypoint, set));
    EXPECT_EQ(gb::kWaypointXField, offsetof(pl::Waypoint, x));
    EXPECT_EQ(gb::kWaypointYField, offsetof(pl::Waypoint, y));
    EXPECT_EQ(gb::kProbeStatusReady, pl::kProbeReady);
    EXPECT_EQ(gb::kModelInfoNameLabelField, pl::kModelNameLabel);
    EXPECT_EQ(gb::kModelInfoSecondLabelField, pl::kModelSecondLabel);
    EXPECT_EQ(gb::kPlayerRecordWantedField, offsetof(pl::PlayerRecord, wanted));
    EXPECT_EQ(gb::kHeadBone, pl::kHeadBoneId);
    EXPECT_EQ(gb::kSkeletonDataField, offsetof(pl::Skeleton, data));
    EXPECT_EQ(gb::kSkeletonBoneCountField, offsetof(pl::Skeleton, bones));
    EXPECT_EQ(gb::kSkeletonMatrixCountField, offsetof(pl::Skeleton, matrices));
    EXPECT_EQ(gb::kSkeletonSlotsBase, pl::kSlotsBase);
    EXPECT_EQ(gb::kSkeletonSlotsPerMatrix, pl::kSlotsPerMatrix);
    EXPECT_EQ(gb::kSkeletonOffsetsBase, pl::kOffsetsBase);
    EXPECT_EQ(gb::kSkeletonOffsetBytes, pl::kOffsetBytes);

    EXPECT_EQ(gb::kMessageRecordBytes, sizeof(pl::MessageRecord));
    EXPECT_EQ(gb::kMessageKind, pl::kMessageKind);
    EXPECT_EQ(gb::kMessageStyle, pl::kMessageStyle);
    // Only the size, two values and these two offsets are compared; a change to another member
    // shows up here only if it moves one of these fields or changes the size.
    EXPECT_EQ(gb::kMessageField3C, offsetof(pl::MessageRecord, field_3c));
    EXPECT_EQ(gb::kMessageField4C, offsetof(pl::MessageRecord, field_4c));

    EXPECT_EQ(gb::kLanguageRowBytes, sizeof(pl::LanguageRow));
    EXPECT_EQ(gb::kLanguageRowKeyField, offsetof(pl::LanguageRow, key));
    EXPECT_EQ(gb::kLanguageRowFlagsField, offsetof(pl::LanguageRow, flags));
    // Follows the order of gb::kLanguageRowNameFields and is deliberately not ascending: names_30
    // comes before names_28. Sorting the list would break the first two comparisons.
    const u64 names[] = {offsetof(pl::LanguageRow, names_30), offsetof(pl::LanguageRow, names_28),
                         offsetof(pl::LanguageRow, names_40), offsetof(pl::LanguageRow, names_48)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(gb::kLanguageRowNameFields[i], names[i]);
    EXPECT_EQ(gb::kDefaultLanguageKey, pl::kDefaultLanguage);
    EXPECT_EQ(gb::kSettingsRecordField, pl::kSettingsRecord);
    EXPECT_EQ(gb::kSettingsRecordBytes, pl::kSettingsRecordBytes);
    EXPECT_EQ(gb::kSettingsRecordLanguageField, pl::kRecordLanguage);
    EXPECT_EQ(gb::kSettingsLanguageField, pl::kSettingsLanguage);
    // The two busy fields are told apart by index, so swapping them in the binding fails even
    // though both offsets would still be present.
    EXPECT_EQ(gb::kSettingsBusyFields[0], pl::kSettingsBusyA);
    EXPECT_EQ(gb::kSettingsBusyFields[1], pl::kSettingsBusyB);
    EXPECT_EQ(gb::kSettingsHolderObjectField, pl::kHolderObject);
    EXPECT_EQ(gb::kSettingsApplySlot, pl::kApplySlot);
    EXPECT_EQ(gb::kSettingsRecordSlot, pl::kRecordSlot);
}

} // namespace

namespace {

// The stand-in's own table: no two of its pieces of code or data share bytes, with
// those of the other areas of the stand-in either.
TEST(GamePlayBinding, TheStandInsPiecesDoNotOverlap) {
    // A half-open range: begin is the first byte used and end is one past the last. The text is
    // kept only for the failure message.
    struct Piece {
        std::uint64_t begin, end;
        std::string what;
    };
    std::vector<Piece> pieces;
    // Turns an offset and a length into a range. All tables go through this one function, so
    // pieces from different areas end up in one list and can be compared with each other.
    auto add = [&](std::uint64_t rva, std::uint64_t bytes, std::string what) {
        pieces.push_back({rva, rva + bytes, std::move(what)});
    };
    // The function and command rows carry no length, so these byte counts are used for them. A
    // function at 0x100 takes 0x100 up to, but not including, 0x10E. If the code placed there
    // grows, these numbers must grow too, or an overlap would go unnoticed.
    constexpr std::uint64_t kStub = 14, kCommandStub = 22;
    for (const auto& f : pl::kFunctions)
        add(f.rva, kStub, f.name);
    for (const auto& c : pl::kCommands)
        add(c.rva, kCommandStub, c.name);
    // Data rows of this table and of the world table bring their own size, unlike the code rows.
    for (const auto& d : pl::kData)
        add(d.rva, d.bytes, "data");
    for (const auto& c : pl::kLanguageCode)
        add(c.rva, c.size, "language code");
    for (const auto& f : standin::layout::kFunctions)
        add(f.rva, kStub, f.name);
    // A fixed command with a non-zero hash is given 0x50 bytes, 80 in decimal, and one with a zero
    // hash the usual 22.
    for (const auto& c : standin::layout::kFixedCommands)
        add(c.rva, c.hash ? 0x50 : kCommandStub, c.name);
    // Data of this area is counted as eight bytes an entry, whereas the other two areas use
    // d.bytes.
    for (const auto& d : standin::layout::kData)
        add(d.rva, 8, "data");
    for (const auto& f : standin::world::kFunctions)
        add(f.rva, kStub, f.name);
    for (const auto& c : standin::world::kCommands)
        add(c.rva, kCommandStub, c.name);
    for (const auto& d : standin::world::kData)
        add(d.rva, d.bytes, "data");
    // Needed for the loop below, which looks only at neighbours. Once the pieces are ordered by
    // start, no two overlap if each one ends before or where the next begins. Without sorting, a
    // clash between pieces from distant tables would be missed.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
    // Starts at 1 because each step looks back one piece. Equality is allowed, so pieces may
    // touch: a 14-byte function at 0x100 passes with a neighbour at 0x10E and fails with one at
    // 0x10D. Two pieces with the same start fail in whichever order the sort leaves them, as the
    // first ends beyond that start.
    for (size_t i = 1; i < pieces.size(); ++i)
        EXPECT_LE(pieces[i - 1].end, pieces[i].begin) << pieces[i - 1].what << " / " << pieces[i].what;

    // Every command found by hash has its argument count.
    for (const pl::HashedWords& w : pl::kHashedWords) {
        // Reset for each name, so that a match found for one entry cannot carry over to the next.
        bool listed = false;
        // A plain search through the hashed commands, since kHashedWords refers to them by name
        // and not by index. Building a std::string makes it compare the text and not the pointers.
        for (const auto& c : standin::layout::kHashedCommands)
            listed = listed || std::string(c.name) == w.name;
        // A misspelt name in kHashedWords, or one whose command was renamed or removed, matches no
        // row and is reported with its name.
        EXPECT_TRUE(listed) << w.name;
    }
}

} // namespace
