// The bank in the measured game build: the currency kinds kept in the player's
// inventory, their slots, and the inventory transactions that move currency (placements,
// add and withdraw operations, the commit). Every value is an offset from the game
// image base unless it says it is a field offset within a record.
#pragma once

#include <array>

#include "ormel-rt/base.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/game_build/spawning.h"

namespace ormel::game_build {

// ---- Currencies -----------------------------------------------------------------------

// The inventory's currency component (the wallet's item hash).
inline constexpr u32 kCurrencyComponent = kItemCash;
inline constexpr u32 kUnifiedCurrency = 0x96F2DE61;
// The older kinds, summed when the inventory has no unified currency; deposits try them in
// this order.
inline constexpr std::array<u32, 4> kOlderCurrencies = {0x545AA73A, 0x060676CB, 0x3CC9BCDC, 0x54A4FBDB};

// The playable characters by model identifier.
inline constexpr u64 kJasonModel = 0xFBF1DAE41545B75D;
inline constexpr u64 kLuciaModel = 0x6B13B6B43F959856;

// (inventory) -> whether it keeps the unified currency.
inline constexpr u64 kFnSupportsUnifiedCurrency = 0xB7CB20;
// (inventory, kCurrencyComponent, currency kind) -> i64 amount.
inline constexpr u64 kFnCurrencyAmount = 0xB1EF00;
// (currency kind) -> the kind's slot, 0 for none.
inline constexpr u64 kFnCurrencySlot = 0x3338D40;

// The owner of an inventory's transactions: the object at this field when it is an
// address (the same object that adds items), else the inventory itself.
inline constexpr u64 kInventoryOwnerField = kInventoryAdderField;

// The currency component of the owner kept at kItemTablePointer, from kFnItemRecord:
inline constexpr u64 kCurrencyComponentTypeField = 0x08;      // u32, kCurrencyComponent
inline constexpr u64 kCurrencyComponentSlotsField = 0x40;     // u64 slot table
inline constexpr u64 kCurrencyComponentSlotCountField = 0x48; // u16
inline constexpr u32 kCurrencySlotsMax = 256;
inline constexpr u64 kCurrencySlotEntryBytes = 16;
inline constexpr u64 kCurrencySlotPointerField = 0x00; // u64
inline constexpr u64 kCurrencySlotIdField = 0x08;      // u32

// ---- Placements ---------------------------------------------------------------------

// (owner, kCurrencyComponent, i64 amount, address of the placement list, slot, 0) -> ok.
inline constexpr u64 kFnDepositPlacements = 0x8F8C70;
inline constexpr u64 kFnWithdrawPlacements = 0x2EC22C0;
// (list): frees entries that outgrew the list's inline room (the game's one release of
// the blocks it made).
inline constexpr u64 kFnFreePlacementList = kFnReleaseVehicleRecordBlock;

// The placement list the library passes zeroed: entries at `data` (its inline room
// until it outgrows it) and their count.
inline constexpr u64 kPlacementListBytes = 0xF0;
inline constexpr u64 kPlacementListDataField = 0x00;     // u64
inline constexpr u64 kPlacementListCountField = 0x08;    // u32
inline constexpr u64 kPlacementListCapacityField = 0x0C; // u32
inline constexpr u64 kPlacementListInlineField = 0x10;
inline constexpr u32 kPlacementInlineEntries = 4;
// The game never makes more placements for one amount than this; more counts as garbage.
inline constexpr u32 kPlacementEntriesMax = 64;

inline constexpr u64 kPlacementEntryBytes = 56;
inline constexpr u64 kPlacementFirstField = 0x00;   // u64 pointer, non-zero when usable
inline constexpr u64 kPlacementSecondField = 0x08;  // u64 pointer, non-zero when usable
inline constexpr u64 kPlacementValueField = 0x10;   // u64
inline constexpr u64 kPlacementPointerField = 0x18; // u64
inline constexpr u64 kPlacementAmountField = 0x20;  // i64, above 0 when usable
inline constexpr u64 kPlacementIdField = 0x30;      // u32, non-zero when usable

// ---- Transactions -------------------------------------------------------------------

// (owner, transaction type, 0) -> the transaction, 0 for none.
inline constexpr u64 kFnBeginTransaction = 0x2EC2410;
inline constexpr u64 kTransactionPendingField = 0x16C; // u32 operations put in
// Method-table entry that discards a transaction with no operations, called with 1.
inline constexpr u64 kTransactionDiscardMethod = 3 * 8;
inline constexpr u32 kTransactionDiscardArgument = 1;

// (zeroed operation, kCurrencyComponent, i64 amount, address of the placement,
// placement id, 0, kAddTransaction, address of the 16 bytes read at kAddOperationContext,
// 0, 1).
inline constexpr u64 kFnBuildAddOperation = 0x2EBA520;
inline constexpr u64 kAddOperationBytes = 576;
inline constexpr u64 kAddOperationContext = 0xABB6900; // 16 bytes
inline constexpr u64 kAddOperationContextBytes = 16;
// (transaction, operation, 0) -> accepted.
inline constexpr u64 kFnPutAddOperation = 0x15A4F20;
// (operation).
inline constexpr u64 kFnReleaseAddOperation = 0xBFE920;

// (transaction, withdraw record, 0, placement id) -> accepted.
inline constexpr u64 kFnPutWithdrawOperation = 0x1D82990;
inline constexpr u64 kWithdrawRecordBytes = 64;
inline constexpr u64 kWithdrawRecordTypeField = 0x10;      // u32 kTakeTransaction
inline constexpr u64 kWithdrawRecordValueField = 0x18;     // u64, the placement's value
inline constexpr u64 kWithdrawRecordPointerField = 0x20;   // u64, the placement's pointer
inline constexpr u64 kWithdrawRecordAmountField = 0x28;    // i64
inline constexpr u64 kWithdrawRecordComponentField = 0x30; // u32 kCurrencyComponent

// (owner, address of the counter copy read at kTransactionCounter, address of the
// transaction): the counter moves when the game carried the transaction out.
inline constexpr u64 kFnCommitTransaction = 0xDAABA0;

} // namespace ormel::game_build
