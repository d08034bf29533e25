// The boss's bank: the currency slots of the player's inventory, read and moved
// directly through the game's inventory transactions, and who the player is.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct BankError {
    u32 code = 0;
    std::string_view message; // empty for codes 7 and 8

    bool operator==(const BankError&) const = default;
};

namespace bank_error {
inline constexpr u32 kNoInventory = 7;
inline constexpr u32 kNoSlot = 8;
inline constexpr u32 kAmount = 9;
inline constexpr u32 kRefused = 10;
} // namespace bank_error

// The amount moved, or why nothing was.
struct BankResult {
    i64 moved = 0;
    std::optional<BankError> error;

    bool ok() const { return !error; }
    static BankResult done(i64 moved) { return {moved, std::nullopt}; }
    static BankResult failed(u32 code, std::string_view message = {}) { return {0, BankError{code, message}}; }
};

inline constexpr i64 kBankDepositMax = 100000;

struct PlayerIdentity {
    std::string_view name; // "Jason", "Lucia" or "Player"
    u64 inventory = 0;
};

// None unless the player object, its id and its inventory are there.
std::optional<PlayerIdentity> player_identity_and_inventory();
// 0 Jason, 1 Lucia, 2 anyone else or no player.
u32 player_character_index();
// (slot id, slot) of the player's currency component; empty when any part is missing.
std::vector<std::pair<u32, u64>> list_inventory_slots();

// Whether the inventory keeps one currency for wallet and bank; false for an invalid one.
bool supports_unified_currency(u64 inventory);
// The game's amount of one currency kind in the inventory; 0 for an invalid one.
i64 currency_amount(u64 inventory, u32 kind);
// Dollars in the bank: the unified currency, else the older kinds summed (saturating).
i64 bank_balance(u64 inventory);
// Deposits at most 100,000 at a time.
BankResult bank_deposit(u64 inventory, i64 amount);
BankResult add_currency_to_slot(u64 inventory, u32 kind, i64 amount);
BankResult remove_currency_from_slot(u64 inventory, u32 kind, i64 amount);

} // namespace ormel
