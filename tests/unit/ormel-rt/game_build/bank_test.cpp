// The bank: the library's binding against the stand-in game's own table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/bank.h"
#include "standin/game/layout/bank.h"
#include "standin/game/layout/inventory.h"
#include "standin/game/layout/spawning.h"

namespace {

namespace gb = ormel::game_build;
namespace sb = standin::layout::bank;
namespace si = standin::layout::inventory;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingBank, FunctionOffsets) {
    expect_functions<sb::Fn>(
        {
            {gb::kFnSupportsUnifiedCurrency, sb::Fn::SupportsUnifiedCurrency},
            {gb::kFnCurrencyAmount, sb::Fn::CurrencyAmount},
            {gb::kFnCurrencySlot, sb::Fn::CurrencySlot},
            {gb::kFnDepositPlacements, sb::Fn::DepositPlacements},
            {gb::kFnWithdrawPlacements, sb::Fn::WithdrawPlacements},
            {gb::kFnBeginTransaction, sb::Fn::BeginTransaction},
            {gb::kFnBuildAddOperation, sb::Fn::BuildAddOperation},
            {gb::kFnPutAddOperation, sb::Fn::PutAddOperation},
            {gb::kFnReleaseAddOperation, sb::Fn::ReleaseAddOperation},
            {gb::kFnPutWithdrawOperation, sb::Fn::PutWithdrawOperation},
            {gb::kFnCommitTransaction, sb::Fn::CommitTransaction},
        },
        sb::kFunctions);
    // This function sits in the spawning table under another name. Its enumerator is of a
    // different type from the list above, so it is looked up by hand.
    EXPECT_EQ(gb::kFnFreePlacementList,
              standin::layout::spawning::kFunctions[int(standin::layout::spawning::Fn::ReleaseVehicleRecordBlock)].rva);
}

TEST(BindingBank, DataOffsets) {
    // The helper wants exactly as many pairs as the table has entries, so this table has one entry
    // and index 0 below is the same slot.
    expect_slots<sb::Data>({{gb::kAddOperationContext, sb::Data::AddOperationContext}}, sb::kData);
    EXPECT_EQ(gb::kAddOperationContextBytes, sb::kData[0].bytes);
    EXPECT_EQ(gb::kAddOperationContextBytes, sb::kAddOperationContextBytes);
}

TEST(BindingBank, IdentifiersAndRecordLayouts) {
    EXPECT_EQ(gb::kCurrencyComponent, sb::kComponent);
    EXPECT_EQ(gb::kUnifiedCurrency, sb::kUnified);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gb::kOlderCurrencies[i], sb::kOlder[i]) << i;
    EXPECT_EQ(gb::kJasonModel, sb::kJason);
    EXPECT_EQ(gb::kLuciaModel, sb::kLucia);
    // The inventory test compares the same member with kInventoryAdderField, so both constants
    // must change together.
    EXPECT_EQ(gb::kInventoryOwnerField, offsetof(si::InventoryObject, adder));

    EXPECT_EQ(gb::kCurrencyComponentTypeField, offsetof(sb::CurrencyComponent, type));
    EXPECT_EQ(gb::kItemRecordKindField, offsetof(sb::CurrencyComponent, item_kind));
    EXPECT_EQ(gb::kCurrencyComponentSlotsField, offsetof(sb::CurrencyComponent, slots));
    EXPECT_EQ(gb::kCurrencyComponentSlotCountField, offsetof(sb::CurrencyComponent, slot_count));
    EXPECT_EQ(gb::kCurrencySlotsMax, sb::kSlotsMax);
    // The entry size is the stride from one slot to the next, so it has to match along with the
    // member offsets.
    EXPECT_EQ(gb::kCurrencySlotEntryBytes, sizeof(sb::SlotEntry));
    EXPECT_EQ(gb::kCurrencySlotPointerField, offsetof(sb::SlotEntry, slot));
    EXPECT_EQ(gb::kCurrencySlotIdField, offsetof(sb::SlotEntry, id));

    EXPECT_EQ(gb::kPlacementListBytes, sizeof(sb::PlacementList));
    EXPECT_EQ(gb::kPlacementListDataField, offsetof(sb::PlacementList, data));
    EXPECT_EQ(gb::kPlacementListCountField, offsetof(sb::PlacementList, count));
    EXPECT_EQ(gb::kPlacementListCapacityField, offsetof(sb::PlacementList, capacity));
    EXPECT_EQ(gb::kPlacementListInlineField, offsetof(sb::PlacementList, inline_room));
    // Two separate limits: how many placements fit in the room inside the list itself, and how
    // many a list may have at all.
    EXPECT_EQ(gb::kPlacementInlineEntries, sb::kInlinePlacements);
    EXPECT_EQ(gb::kPlacementEntriesMax, sb::kPlacementsMax);
    EXPECT_EQ(gb::kPlacementEntryBytes, sizeof(sb::Placement));
    EXPECT_EQ(gb::kPlacementFirstField, offsetof(sb::Placement, first));
    EXPECT_EQ(gb::kPlacementSecondField, offsetof(sb::Placement, second));
    EXPECT_EQ(gb::kPlacementValueField, offsetof(sb::Placement, value));
    EXPECT_EQ(gb::kPlacementPointerField, offsetof(sb::Placement, pointer));
    EXPECT_EQ(gb::kPlacementAmountField, offsetof(sb::Placement, amount));
    EXPECT_EQ(gb::kPlacementIdField, offsetof(sb::Placement, id));

    EXPECT_EQ(gb::kTransactionPendingField, offsetof(sb::Transaction, pending));
    EXPECT_EQ(gb::kTransactionDiscardMethod, 8u * sb::kDiscardSlot);
    EXPECT_EQ(gb::kTransactionDiscardArgument, sb::kDiscardArgument);
    EXPECT_EQ(gb::kAddOperationBytes, sb::kAddOperationBytes);
    EXPECT_EQ(gb::kWithdrawRecordBytes, sizeof(sb::WithdrawRecord));
    EXPECT_EQ(gb::kWithdrawRecordTypeField, offsetof(sb::WithdrawRecord, type));
    EXPECT_EQ(gb::kWithdrawRecordValueField, offsetof(sb::WithdrawRecord, value));
    EXPECT_EQ(gb::kWithdrawRecordPointerField, offsetof(sb::WithdrawRecord, pointer));
    EXPECT_EQ(gb::kWithdrawRecordAmountField, offsetof(sb::WithdrawRecord, amount));
    EXPECT_EQ(gb::kWithdrawRecordComponentField, offsetof(sb::WithdrawRecord, component));
}

} // namespace
