// A ped's inventory in the game's item system: items and their counts, the
// wallet's cash, and the transactions that move them.
#pragma once

#include <array>
#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// The game's inventory object of a ped.
struct Inventory {
    u64 object = 0;

    u64 item_store() const;
};

// EntityGone for a stale ped, NoInventory when the game gives it none.
Result<Inventory> ped_inventory(const Ped& ped);

struct ItemInfo {
    u32 kind = 0;
    u32 resolved_hash = 0;

    bool operator==(const ItemInfo&) const = default;
};
// None when the item table is missing or the game has no such item.
std::optional<ItemInfo> item_info(u32 item_hash);

// The inventory's record of the item; none when it holds none (or its slot store
// is unreadable).
std::optional<u64> find_inventory_item(const Inventory& inventory, u32 item_hash);
// A negative count from the game reads 0.
Result<u32> item_count(const Ped& ped, u32 item_hash);
// True when the game carried the transaction out (its counter copy moved).
bool add_inventory_item(const Inventory& inventory, u32 item_hash, u32 count);

// Takes up to `count` (1 to 10000) of the wallet's cash and answers how much was
// taken; a ped holding none gives 0 without a transaction.
Result<u32> take_cash(const Ped& ped, u32 count);
// Puts 1 to 10000000 into the wallet.
Status give_cash(const Ped& ped, u32 amount);

// Four numbers the inventory system reports; the mod only logs them.
Result<std::array<u64, 4>> inventory_counters(const Ped& ped);

// The game's item table, none when it is missing.
std::optional<u64> item_table();
// The kind of an item the game knows.
std::optional<u32> item_kind(u32 item_hash);
// The hash the game resolves an item's hash to (weapons: their label).
u32 resolve_item_hash(u32 hash);

} // namespace ormel
