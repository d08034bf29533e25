/*
 * Reaches a ped's inventory and moves items by calling the game's functions on raw addresses.
 * ped_inventory supplies the object to start from; counting and taking use its item store, and
 * adding uses the adder it points to. add_inventory_item and take_cash hand the game a copy of the
 * transaction counter and take a changed copy as the sign of success. give_cash looks up the cash
 * item, then the inventory, then adds.
 */
#include "ormel/game/inventory/inventory.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel/game/game_data.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PedInventoryFn = u64(ORMEL_MSABI*)(u32 ped_id);
using ItemRecordFn = u64(ORMEL_MSABI*)(u64 table, u32 hash);
using ResolveHashFn = void(ORMEL_MSABI*)(u32 hash, u32* inout, u32 zero);
using FindItemFn = u64(ORMEL_MSABI*)(u64 store, const u32* hash, const u32* a, const u32* b);
using ItemCountFn = i32(ORMEL_MSABI*)(u64 store, u32 hash);
using AddItemFn = void(ORMEL_MSABI*)(u64 adder, u32* counter, u32 hash, u32 count, u32 transaction, const u8* zero);
using TakeItemFn = void(ORMEL_MSABI*)(u64 store, u32* counter, u32 hash, u32 count, u32 transaction, u64 zero);
using CounterFn = u64(ORMEL_MSABI*)();

u32 transaction_counter() { return game_read<u32>(game_image_base() + gb::kTransactionCounter); }

u32 count_in(const Inventory& inventory, u32 item_hash) {
    const i32 n = game_function<ItemCountFn>(gb::kFnItemCount)(inventory.item_store(), item_hash);
    return n < 0 ? 0 : static_cast<u32>(n);
}

} // namespace

// The store lies inside the inventory object, so this only adds an offset and reads nothing. The
// slot store and the adder, by contrast, are pointers read from their fields.
u64 Inventory::item_store() const { return object + gb::kInventoryItemStoreField; }

std::optional<u64> item_table() {
    const u64 table = game_object_at(gb::kItemTablePointer);
    if (!table)
        return std::nullopt;
    return table;
}

std::optional<u32> item_kind(u32 item_hash) {
    const std::optional<u64> table = item_table();
    if (!table)
        return std::nullopt;
    const u64 record = game_function<ItemRecordFn>(gb::kFnItemRecord)(*table, item_hash);
    if (!game_address_ok(record))
        return std::nullopt;
    return game_read<u32>(record + gb::kItemRecordKindField);
}

u32 resolve_item_hash(u32 hash) {
    // Starts as the input, so a hash the game leaves untouched resolves to itself.
    u32 resolved = hash;
    game_function<ResolveHashFn>(gb::kFnResolveItemHash)(hash, &resolved, 0);
    return resolved;
}

Result<Inventory> ped_inventory(const Ped& ped) {
    TRY(check_reference(ped));
    const u32 id = game_read<u32>(ped.object() + gb::kObjectIdField);
    const u64 inventory = game_function<PedInventoryFn>(gb::kFnPedInventory)(id);
    // Its fields are read next, so an address that is not one counts as none.
    if (!game_address_ok(inventory))
        return Error::no_inventory();
    return Inventory{inventory};
}

std::optional<ItemInfo> item_info(u32 item_hash) {
    const std::optional<u32> kind = item_kind(item_hash);
    // resolve_item_hash has no way to report failure, so an unknown item has to be caught by its
    // kind first.
    if (!kind)
        return std::nullopt;
    return ItemInfo{*kind, resolve_item_hash(item_hash)};
}

std::optional<u64> find_inventory_item(const Inventory& inventory, u32 item_hash) {
    // The slot store is not an argument of the search below. Its group count and groups pointer
    // are checked so that the search is not run on an inventory whose slots are unreadable.
    const u64 slots = game_read<u64>(inventory.object + gb::kInventorySlotStoreField);
    if (!game_address_ok(slots))
        return std::nullopt;
    const u32 groups = game_read<u32>(slots + gb::kSlotStoreGroupCountField);
    if (groups < 1 || groups > gb::kSlotStoreMaxGroups ||
        !game_address_ok(game_read<u64>(slots + gb::kSlotStoreGroupsField)))
        return std::nullopt;
    const u32 hash = item_hash;
    const u32 any_a = 0xFFFFFFFF, any_b = 0xFFFFFFFF;
    const u64 record = game_function<FindItemFn>(gb::kFnFindInventoryItem)(inventory.item_store(), &hash, &any_a,
                                                                           &any_b);
    // Callers read the record, so it has to be an address.
    if (!game_address_ok(record))
        return std::nullopt;
    return record;
}

Result<u32> item_count(const Ped& ped, u32 item_hash) {
    const Inventory inventory = TRY(ped_inventory(ped));
    return count_in(inventory, item_hash);
}

bool add_inventory_item(const Inventory& inventory, u32 item_hash, u32 count) {
    // A count of 0 starts no transaction, and the caller sees the same false as for a refusal.
    if (count == 0)
        return false;
    const u64 adder = game_read<u64>(inventory.object + gb::kInventoryAdderField);
    if (!game_address_ok(adder))
        return false;
    // The comparison looks at the copy handed to the game, not at the global counter again, so
    // another transaction moving the global would not pass for this one's success.
    const u32 before = transaction_counter();
    u32 copy = before;
    const u8 zero = 0;
    game_function<AddItemFn>(gb::kFnAddInventoryItem)(adder, &copy, item_hash, count, gb::kAddTransaction, &zero);
    return copy != before;
}

Result<u32> take_cash(const Ped& ped, u32 count) {
    if (count < 1 || count > gb::kTakeCashMax)
        return Error::invalid_argument("a count from 1 to 10000");
    const Inventory inventory = TRY(ped_inventory(ped));
    const u32 held = count_in(inventory, gb::kItemCash);
    if (held == 0)
        return 0u;
    // Asking for 500 with 120 held takes 120, and that is the number returned.
    const u32 take = count < held ? count : held;
    const u32 before = transaction_counter();
    u32 copy = before;
    game_function<TakeItemFn>(gb::kFnTakeInventoryItem)(inventory.item_store(), &copy, gb::kItemCash, take,
                                                        gb::kTakeTransaction, 0);
    // An unmoved copy is an error and not an answer of 0, which is kept for a ped that holds no
    // cash.
    if (copy == before)
        return Error::refused("the inventory refused to give the item up");
    return take;
}

Status give_cash(const Ped& ped, u32 amount) {
    if (amount < 1 || amount > gb::kGiveCashMax)
        return Error::invalid_argument("a cash amount from 1 to 10000000");
    // Fails when the item table or the cash record is missing, before anything is added.
    if (!item_info(gb::kItemCash))
        return Error::not_found();
    const Inventory inventory = TRY(ped_inventory(ped));
    if (!add_inventory_item(inventory, gb::kItemCash, amount))
        return Error::refused("the wallet couldn't accept more cash");
    return {};
}

Result<std::array<u64, 4>> inventory_counters(const Ped& ped) {
    // The inventory itself is dropped, since the counter functions take no arguments; the ped only
    // decides whether they are asked.
    TRY(ped_inventory(ped));
    std::array<u64, 4> out{};
    for (usize i = 0; i < out.size(); ++i)
        out[i] = game_function<CounterFn>(gb::kFnInventoryCounters[i])();
    return out;
}

} // namespace ormel
