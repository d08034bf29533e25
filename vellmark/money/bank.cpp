/*
 * Finds the player through pointers in the game's image and moves currency in the player's
 * inventory by calling the game's own functions. Deposit and withdrawal share one course: find
 * owner and slot, get a placement list, put an operation into a transaction for each usable entry,
 * commit, free the list. The deposit opens its transaction before it asks for placements, the
 * withdrawal after. bank_deposit sits on top and chooses the currency kind. Addresses are read
 * anew on each call, and a list or transaction once obtained has to be given back on each way out.
 */
#include "vellmark/money/bank.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/core/saturating.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PedInventoryFn = u64(ORMEL_MSABI*)(u32 ped_id);
using ComponentFn = u64(ORMEL_MSABI*)(u64 owner, u32 hash);
using UnifiedFn = bool(ORMEL_MSABI*)(u64 inventory);
using AmountFn = i64(ORMEL_MSABI*)(u64 inventory, u32 component, u32 kind);
using SlotFn = u64(ORMEL_MSABI*)(u32 kind);
using PlacementsFn = bool(ORMEL_MSABI*)(u64 owner, u32 component, i64 amount, u8* list, u64 slot, u64 zero);
using BeginFn = u64(ORMEL_MSABI*)(u64 owner, u32 type, u64 zero);
using BuildAddFn = void(ORMEL_MSABI*)(u8* op, u32 component, i64 amount, const u8* placement, u32 id, u64 zero1,
                                      u32 type, const u8* context, u64 zero2, u32 one);
using PutAddFn = bool(ORMEL_MSABI*)(u64 txn, u8* op, u64 zero);
using ReleaseAddFn = void(ORMEL_MSABI*)(u8* op);
using PutWithdrawFn = bool(ORMEL_MSABI*)(u64 txn, const u8* record, u64 zero, u32 id);
using CommitFn = void(ORMEL_MSABI*)(u64 owner, u32* counter, u64* txn);
using FreeListFn = void(ORMEL_MSABI*)(u8* list);
using DiscardFn = void(ORMEL_MSABI*)(u64 txn, u32 one);

// BankError keeps these as views, so they must point at text that outlives the call, as literals
// do.
constexpr std::string_view kBeginAddFailed = "failed to begin inventory transaction";
constexpr std::string_view kDepositRefused = "slot refused currency deposit";
constexpr std::string_view kBeginWithdrawFailed = "failed to begin withdraw transaction";
constexpr std::string_view kWithdrawRefused = "slot refused currency withdrawal";
constexpr std::string_view kNothingToWithdraw = "no currency found in slot to withdraw";
constexpr std::string_view kAmountText = "amount must be > 0";

u64 base() { return game_image_base(); }

// Transactions and placements are asked for on the owner, while amounts and the unified test take
// the inventory itself. An inventory without a usable owner address stands in as its own owner.
u64 owner_of(u64 inventory) {
    const u64 owner = game_read<u64>(inventory + gb::kInventoryOwnerField);
    return game_address_ok(owner) ? owner : inventory;
}

// Calls into the game without checking the address, so callers test the inventory with
// game_address_ok first.
bool unified(u64 inventory) { return game_function<UnifiedFn>(gb::kFnSupportsUnifiedCurrency)(inventory); }

i64 amount_of(u64 inventory, u32 kind) {
    return game_function<AmountFn>(gb::kFnCurrencyAmount)(inventory, gb::kCurrencyComponent, kind);
}

// The player's model: none without model information.
std::optional<u64> model_of_object(u64 object) {
    const u64 info = game_read<u64>(object + gb::kEntityModelInfoField);
    if (!game_address_ok(info))
        return std::nullopt;
    return game_read<u64>(info + gb::kModelInfoHashField);
}

// An empty model equals neither constant and so gives 2, the same as an unknown model. The result
// is also the index into the three names in player_identity_and_inventory, so the two must change
// together.
u32 character_of_model(std::optional<u64> model) {
    if (model == gb::kJasonModel)
        return 0;
    if (model == gb::kLuciaModel)
        return 1;
    return 2;
}

// A placement list as the game fills it, zeroed before the call.
struct alignas(16) PlacementList {
    // The zeroes matter when the game fills nothing in: the count then reads as 0, so there are no
    // entries to walk and nothing to free.
    u8 bytes[gb::kPlacementListBytes] = {};

    u64 data() const { return game_read<u64>(reinterpret_cast<u64>(bytes) + gb::kPlacementListDataField); }
    u32 count() const { return game_read<u32>(reinterpret_cast<u64>(bytes) + gb::kPlacementListCountField); }
    // A short list lies inside this buffer and its data field points back into it; a longer one
    // lies elsewhere. The test uses the buffer's own address, so the struct must not be copied or
    // moved once filled: the copy would look outgrown, and its inline entries would be taken for
    // memory to free.
    bool outgrown() const { return data() != reinterpret_cast<u64>(bytes) + gb::kPlacementListInlineField; }
    // The entries to walk: none when the data is not an address or the count is garbage
    // (more than the game makes, or more than the inline room holds while the data is there).
    u32 usable_count() const {
        if (!game_address_ok(data()) && outgrown())
            return 0;
        const u32 n = count();
        return n > (outgrown() ? gb::kPlacementEntriesMax : gb::kPlacementInlineEntries) ? 0 : n;
    }
    u64 entry(u32 i) const { return data() + gb::kPlacementEntryBytes * i; }
    // Inline entries belong to this buffer and must not reach the game's free function. After this
    // call the entries of an outgrown list may no longer be read.
    void free_if_outgrown() {
        if (count() > 0 && outgrown() && game_address_ok(data()))
            game_function<FreeListFn>(gb::kFnFreePlacementList)(bytes);
    }
};

// A copy of one entry's fields, which stays readable after the list is freed. The withdrawal
// copies value and pointer into its record; the deposit hands the game the address of the entry
// itself.
struct Placement {
    u64 first, second, value, pointer;
    i64 amount;
    u32 id;

    static Placement at(u64 address) {
        return {
            game_read<u64>(address + gb::kPlacementFirstField),  game_read<u64>(address + gb::kPlacementSecondField),
            game_read<u64>(address + gb::kPlacementValueField),  game_read<u64>(address + gb::kPlacementPointerField),
            game_read<i64>(address + gb::kPlacementAmountField), game_read<u32>(address + gb::kPlacementIdField)};
    }
    // The least that both directions need; the withdrawal also asks for a pointer and a value.
    // Entries that fail are skipped, so less can be moved than was asked.
    bool usable() const { return first != 0 && second != 0 && amount > 0 && id != 0; }
};

u32 pending_of(u64 txn) { return game_read<u32>(txn + gb::kTransactionPendingField); }

// Commits a transaction with operations and answers whether the game carried it out;
// one without operations is discarded.
bool commit(u64 owner, u64 txn) {
    // Nothing is pending when there were no usable entries or the game refused each operation. The
    // transaction is then discarded through its own method table, whose address is its first word,
    // and false makes the caller report a refusal.
    if (pending_of(txn) == 0) {
        const u64 methods = game_read<u64>(txn);
        if (game_address_ok(methods)) {
            const u64 discard = game_read<u64>(methods + gb::kTransactionDiscardMethod);
            if (discard != 0)
                reinterpret_cast<DiscardFn>(discard)(txn, gb::kTransactionDiscardArgument);
        }
        return false;
    }
    // The commit function returns nothing, so success is read from the counter. The game gets the
    // address of a local copy and changes it when the commit went through: 41 in and 42 out is a
    // success, 41 still there is a refusal.
    const u32 before = game_read<u32>(base() + gb::kTransactionCounter);
    u32 copy = before;
    u64 txn_word = txn;
    game_function<CommitFn>(gb::kFnCommitTransaction)(owner, &copy, &txn_word);
    return copy != before;
}

void log_failure(std::string_view op, std::string_view what, u64 inventory, u64 owner, bool unified_flag, u32 kind,
                 u64 slot, i64 amount) {
    log_fmt("vellmark bank: {} {} inv=0x{:x} owner=0x{:x} unified={} kind=0x{:08x} slot=0x{:x} amount={}", op, what,
            inventory, owner, unified_flag, kind, slot, amount);
}

} // namespace

std::optional<PlayerIdentity> player_identity_and_inventory() {
    if (!game_address_ok(base()))
        return std::nullopt;
    const u64 player = game_read<u64>(base() + gb::kPlayerPedPointer);
    if (!game_address_ok(player))
        return std::nullopt;
    // The inventory is looked up by this id and not by the object's address, so an id of 0 ends
    // the search.
    const u32 id = game_read<u32>(player + gb::kObjectIdField);
    if (id == 0)
        return std::nullopt;
    const u64 inventory = game_function<PedInventoryFn>(gb::kFnPedInventory)(id);
    if (!game_address_ok(inventory))
        return std::nullopt;
    constexpr std::string_view kNames[] = {"Jason", "Lucia", "Player"};
    return PlayerIdentity{kNames[character_of_model(model_of_object(player))], inventory};
}

u32 player_character_index() {
    if (!game_address_ok(base()))
        return 2;
    const u64 player = game_read<u64>(base() + gb::kPlayerPedPointer);
    // The object is turned into a Ped twice and both handles must agree. If they differ, or either
    // attempt gives none, the answer is 2 and the model is not read.
    const std::optional<Ped> first = Ped::of_object(player);
    const std::optional<Ped> second = Ped::of_object(player);
    if (!first || !second || first->handle() != second->handle())
        return 2;
    return character_of_model(model_of_object(player));
}

std::vector<std::pair<u32, u64>> list_inventory_slots() {
    std::vector<std::pair<u32, u64>> out;
    if (!game_address_ok(base()))
        return out;
    const u64 owner = game_read<u64>(base() + gb::kItemTablePointer);
    if (!game_address_ok(owner))
        return out;
    // The record found by hash must also carry that hash in its type field. In a record of another
    // type the slot table and count read below would mean nothing.
    const u64 component = game_function<ComponentFn>(gb::kFnItemRecord)(owner, gb::kCurrencyComponent);
    if (!game_address_ok(component) ||
        game_read<u32>(component + gb::kCurrencyComponentTypeField) != gb::kCurrencyComponent)
        return out;
    const u64 table = game_read<u64>(component + gb::kCurrencyComponentSlotsField);
    const u16 count = game_read<u16>(component + gb::kCurrencyComponentSlotCountField);
    // A count outside the range gives an empty list, not a shortened one, since a wrong count
    // makes the table doubtful too.
    if (!game_address_ok(table) || count < 1 || count > gb::kCurrencySlotsMax)
        return out;
    out.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const u64 entry = table + gb::kCurrencySlotEntryBytes * i;
        // Ids and slot addresses are passed on in table order just as read, so a caller has to
        // check an address before using it.
        out.emplace_back(game_read<u32>(entry + gb::kCurrencySlotIdField),
                         game_read<u64>(entry + gb::kCurrencySlotPointerField));
    }
    return out;
}

bool supports_unified_currency(u64 inventory) { return game_address_ok(inventory) && unified(inventory); }

i64 currency_amount(u64 inventory, u32 kind) { return game_address_ok(inventory) ? amount_of(inventory, kind) : 0; }

i64 bank_balance(u64 inventory) {
    if (!game_address_ok(inventory))
        return 0;
    // The older kinds are read only when the inventory is not unified. There, 1200 in one kind and
    // 300 in another make 1500, and the saturating sum keeps extreme amounts from wrapping.
    if (unified(inventory))
        return amount_of(inventory, gb::kUnifiedCurrency);
    i64 sum = 0;
    for (u32 kind : gb::kOlderCurrencies)
        sum = sat_add(sum, amount_of(inventory, kind));
    return sum;
}

// Checks the inventory before the amount, while the withdrawal does the reverse. With both wrong
// this answers kNoInventory and the other kAmount. The limit per deposit is applied in
// bank_deposit, not here.
BankResult add_currency_to_slot(u64 inventory, u32 kind, i64 amount) {
    if (!game_address_ok(inventory))
        return BankResult::failed(bank_error::kNoInventory);
    if (amount < 1)
        return BankResult::failed(bank_error::kAmount, kAmountText);
    const u64 owner = owner_of(inventory);
    const bool unified_flag = unified(inventory);
    const u64 slot = game_function<SlotFn>(gb::kFnCurrencySlot)(kind);
    if (!game_address_ok(slot)) {
        log_failure("add_currency_to_slot", "FAILED (slot not found)", inventory, owner, unified_flag, kind, slot,
                    amount);
        return BankResult::failed(bank_error::kNoSlot);
    }
    // Once this succeeds the transaction is open, and there must be no return before commit, which
    // either carries it out or discards it.
    const u64 txn = game_function<BeginFn>(gb::kFnBeginTransaction)(owner, gb::kAddTransaction, 0);
    if (!game_address_ok(txn)) {
        log_failure("add_currency_to_slot", "FAILED (begin_txn null)", inventory, owner, unified_flag, kind, slot,
                    amount);
        return BankResult::failed(bank_error::kRefused, kBeginAddFailed);
    }
    PlacementList list;
    const bool placed = game_function<PlacementsFn>(gb::kFnDepositPlacements)(owner, gb::kCurrencyComponent, amount,
                                                                              list.bytes, slot, 0);
    i64 moved = 0;
    u32 added = 0;
    // Without placements the loop does not run, nothing is pending, and commit discards the
    // transaction, so the result is a refusal with no early return needed.
    const u32 count = placed ? list.usable_count() : 0;
    u8 context[gb::kAddOperationContextBytes];
    // Copied from the game's image once, before the loop, so each operation of this deposit is
    // built with the same context bytes.
    __builtin_memcpy(context, reinterpret_cast<const void*>(base() + gb::kAddOperationContext), sizeof context);
    for (u32 i = 0; i < count; ++i) {
        const u64 address = list.entry(i);
        const Placement p = Placement::at(address);
        if (!p.usable())
            continue;
        // Each entry gets its own zeroed operation, which the game fills and later releases. The
        // build call also takes the entry's address, so the list may not be freed before the loop
        // is over.
        alignas(16) u8 op[gb::kAddOperationBytes] = {};
        game_function<BuildAddFn>(gb::kFnBuildAddOperation)(op, gb::kCurrencyComponent, p.amount,
                                                            reinterpret_cast<const u8*>(address), p.id, 0,
                                                            gb::kAddTransaction, context, 0, 1);
        if (game_function<PutAddFn>(gb::kFnPutAddOperation)(txn, op, 0)) {
            // Counts only what the game accepted: of entries with 60 and 40, the second refused,
            // 60 is reported. If the commit then fails the sum is dropped and the result says 0.
            moved = sat_add(moved, p.amount);
            ++added;
        }
        // Runs whether or not the transaction took the operation, because a refused one was built
        // as well and has to be released.
        game_function<ReleaseAddFn>(gb::kFnReleaseAddOperation)(op);
    }
    const bool committed = commit(owner, txn);
    // Read while the entries are still the game's to read: an outgrown list gives them back.
    const i64 first = count > 0 ? Placement::at(list.entry(0)).amount : 0;
    list.free_if_outgrown();
    if (committed)
        return BankResult::done(moved);
    log_fmt("vellmark bank: add_currency_to_slot REFUSED inv=0x{:x} owner=0x{:x} unified={} kind=0x{:08x} "
            "slot=0x{:x} amount={} placed={} count={} data=0x{:x} first={} added={}",
            inventory, owner, unified_flag, kind, slot, amount, placed, list.count(), list.data(), first, added);
    return BankResult::failed(bank_error::kRefused, kDepositRefused);
}

BankResult remove_currency_from_slot(u64 inventory, u32 kind, i64 amount) {
    if (amount < 1)
        return BankResult::failed(bank_error::kAmount, kAmountText);
    if (!game_address_ok(inventory))
        return BankResult::failed(bank_error::kNoInventory);
    const u64 owner = owner_of(inventory);
    const bool unified_flag = unified(inventory);
    const u64 slot = game_function<SlotFn>(gb::kFnCurrencySlot)(kind);
    if (!game_address_ok(slot)) {
        log_failure("remove_currency_from_slot", "FAILED (slot not found)", inventory, owner, unified_flag, kind, slot,
                    amount);
        return BankResult::failed(bank_error::kNoSlot);
    }
    PlacementList list;
    // Asked for before a transaction is opened, so the two early returns below have only the list
    // to give back.
    const bool placed = game_function<PlacementsFn>(gb::kFnWithdrawPlacements)(owner, gb::kCurrencyComponent, amount,
                                                                               list.bytes, slot, 0);
    const u32 count = placed ? list.usable_count() : 0;
    if (count == 0) {
        log_failure("remove_currency_from_slot", "REFUSED (no placements)", inventory, owner, unified_flag, kind, slot,
                    amount);
        list.free_if_outgrown();
        return BankResult::failed(bank_error::kRefused, kNothingToWithdraw);
    }
    const u64 txn = game_function<BeginFn>(gb::kFnBeginTransaction)(owner, gb::kTakeTransaction, 0);
    if (!game_address_ok(txn)) {
        log_failure("remove_currency_from_slot", "FAILED (begin_txn null)", inventory, owner, unified_flag, kind, slot,
                    amount);
        list.free_if_outgrown();
        return BankResult::failed(bank_error::kRefused, kBeginWithdrawFailed);
    }
    i64 moved = 0;
    u32 added = 0;
    for (u32 i = 0; i < count; ++i) {
        const Placement p = Placement::at(list.entry(i));
        if (!p.usable() || p.pointer == 0 || p.value == 0)
            continue;
        // Unlike the deposit's operation, this record is laid out here field by field, with zeroes
        // in the rest, and needs no release call afterwards.
        alignas(16) u8 record[gb::kWithdrawRecordBytes] = {};
        const u64 r = reinterpret_cast<u64>(record);
        game_write<u32>(r + gb::kWithdrawRecordTypeField, gb::kTakeTransaction);
        game_write<u64>(r + gb::kWithdrawRecordValueField, p.value);
        game_write<u64>(r + gb::kWithdrawRecordPointerField, p.pointer);
        game_write<i64>(r + gb::kWithdrawRecordAmountField, p.amount);
        game_write<u32>(r + gb::kWithdrawRecordComponentField, gb::kCurrencyComponent);
        if (game_function<PutWithdrawFn>(gb::kFnPutWithdrawOperation)(txn, record, 0, p.id)) {
            moved = sat_add(moved, p.amount);
            ++added;
        }
    }
    const bool committed = commit(owner, txn);
    // The count is at least 1 here, so the first entry can be read without the test the deposit
    // makes.
    const i64 first = Placement::at(list.entry(0)).amount; // before the list is given back
    list.free_if_outgrown();
    if (committed)
        return BankResult::done(moved);
    log_fmt("vellmark bank: remove_currency_from_slot REFUSED inv=0x{:x} owner=0x{:x} unified={} kind=0x{:08x} "
            "slot=0x{:x} amount={} placed={} count={} data=0x{:x} first={} added={}",
            inventory, owner, unified_flag, kind, slot, amount, placed, list.count(), list.data(), first, added);
    return BankResult::failed(bank_error::kRefused, kWithdrawRefused);
}

BankResult bank_deposit(u64 inventory, i64 amount) {
    if (amount < 1)
        return BankResult::failed(bank_error::kAmount, kAmountText);
    // A larger request is cut, not refused: 250000 deposits at most 100000. The caller learns the
    // real amount from the result's moved field.
    const i64 m = amount < kBankDepositMax ? amount : kBankDepositMax;
    // An invalid inventory is not refused here. It falls through to the loop, where each attempt
    // fails with kNoInventory, and that error is returned.
    if (game_address_ok(inventory) && unified(inventory))
        return add_currency_to_slot(inventory, gb::kUnifiedCurrency, m);
    std::optional<BankError> last;
    // The kinds are tried in list order and the first that takes any money ends the search. What
    // it did not take is not offered to the next kind: if 500 is asked and 200 fits, the result is
    // 200.
    for (u32 kind : gb::kOlderCurrencies) {
        const BankResult r = add_currency_to_slot(inventory, kind, m);
        if (r.ok() && r.moved > 0) {
            if (kind != gb::kOlderCurrencies[0])
                log_fmt("vellmark bank: bank deposit went to slot 0x{:08x} (+{})", kind, r.moved);
            return r;
        }
        // Overwritten by each failure, so the caller gets the error of the last kind that failed,
        // not of the first.
        if (!r.ok())
            last = r.error;
    }
    if (last)
        return {0, last};
    // Reached when no kind reported an error and yet none moved anything, so that the caller still
    // gets a refusal instead of a success of 0.
    return BankResult::failed(bank_error::kRefused, kDepositRefused);
}

} // namespace ormel
