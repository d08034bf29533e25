/*
 * Splits a request's cost over the wallet, the bank and the Safe, in that order, and takes each
 * share in turn. All reading and the check of the total come before the first removal, so a boss
 * who is short loses nothing. What leaves the wallet and bank is noted in a ledger, which hands it
 * back when a later step fails. The Safe's share is plain arithmetic on the mod's own state and is
 * taken last, after everything that the game could refuse.
 */
#include "vellmark/requests/request_payment.h"

#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/entities/player.h"
#include "vellmark/core/saturating.h"
#include "vellmark/money/bank.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace gb = game_build;

namespace {

constexpr std::string_view kWalletRefused = "Could not take the cash from your wallet.";
constexpr std::string_view kBankRefused = "BuckMe bank refused the withdrawal.";

// A negative amount counts as nothing, where a bare cast would turn it into an enormous unsigned
// one.
u64 non_negative(i64 v) { return v > 0 ? static_cast<u64>(v) : 0; }

// One part taken from one place, to be put back when a later part fails.
struct Taken {
    enum class From : u8 { Currency, Cash };
    From from;
    u32 kind; // the currency kind (Currency only)
    u64 amount;
};

// The undo ledger of one payment. It holds references to the boss and to the Safe's balance, so it
// must not outlive them, and nothing is undone on destruction: a failing path has to call put_back
// itself.
class Takings {
public:
    Takings(const Ped& boss, std::optional<u64> inventory, u64& safe)
        : boss_(boss), inventory_(inventory), safe_(safe) {}

    void add(Taken t) {
        if (t.amount > 0)
            taken_.push_back(t);
    }

    // Back where each part came from; a currency the game will not take back goes into
    // the wallet's cash, and what the wallet will not take either into the Safe, so the
    // money stays the boss's.
    void put_back() {
        // Undoes the newest part first.
        for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
            u64 left = it->amount;
            if (it->from == Taken::From::Currency && inventory_) {
                // May take back only some of it: if 300 of 500 are accepted, the other 200 go on
                // to the wallet below.
                const BankResult r = add_currency_to_slot(*inventory_, it->kind, static_cast<i64>(left));
                if (r.ok())
                    left -= static_cast<u64>(r.moved) < left ? static_cast<u64>(r.moved) : left;
            }
            if (left > 0)
                left = give_back_to_wallet(boss_, left);
            if (left > 0) {
                safe_ = sat_add(safe_, left);
                log_fmt("vellmark: request payment: {} of {} could not be put back and went into the Safe", left,
                        it->amount);
            }
        }
        // Emptied so that parts added later, or a second call, do not return the same money twice.
        taken_.clear();
    }

private:
    const Ped& boss_;
    std::optional<u64> inventory_;
    u64& safe_;
    std::vector<Taken> taken_;
};

// Exactly `amount` of one currency kind, or nothing: a partial move is put back.
bool remove_exactly(Takings& takings, u64 inventory, u32 kind, u64 amount) {
    const BankResult r = remove_currency_from_slot(inventory, kind, static_cast<i64>(amount));
    const u64 moved = r.ok() ? non_negative(r.moved) : 0;
    // Noted before the amount is judged, so a partial move is in the ledger too. Putting it back
    // is left to the caller, who must do so on false.
    takings.add({Taken::From::Currency, kind, moved});
    return r.ok() && moved == amount;
}

} // namespace

RequestPayment pay_request(ModState& state, u32 cost) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return {std::string("Not in the world."), {}};
    const std::optional<PlayerIdentity> who = player_identity_and_inventory();
    std::optional<u64> inventory;
    bool two_currencies = false;
    u64 wallet = 0;
    u64 bank = 0;
    if (who) {
        inventory = who->inventory;
        wallet = non_negative(currency_amount(who->inventory, gb::kUnifiedCurrency));
        two_currencies = !supports_unified_currency(who->inventory);
        // The bank is read only where the unified currency is not supported; elsewhere it stays 0
        // and the split below asks nothing of it.
        if (two_currencies)
            bank = non_negative(bank_balance(who->inventory));
    } else {
        // Without a player identity there is no inventory to work on, so the wallet is the count
        // of the cash item, or 0 if that cannot be read.
        const Result<u32> held = item_count(*boss, gb::kItemCash);
        wallet = held.is_ok() ? held.value() : 0;
    }
    const u64 safe = state.safe;
    // Saturating, so very large balances cannot wrap round to a sum that looks too small.
    const u64 sum = sat_add(sat_add(wallet, bank), safe);
    if (sum < cost)
        return {format("Need {} — Wallet {} + BuckMe {} + Gang Vault {} = {}.", format_money(cost), format_money(wallet),
                       format_money(bank), format_money(safe), format_money(sum)),
                {}};

    // A cost of 5000 against a wallet of 1200 and a bank of 3000 gives w 1200, b 3000 and s 800.
    // The check of the sum above ensures that the Safe covers s.
    const u64 w = wallet < cost ? wallet : cost;
    const u64 b = bank < cost - w ? bank : cost - w;
    const u64 s = cost - w - b;
    Takings takings(*boss, inventory, state.safe);

    if (w > 0) {
        bool taken = false;
        if (inventory) {
            // If the exact amount does not come out of the inventory, the partial move is undone
            // and the cash route below is tried for the whole of w.
            taken = remove_exactly(takings, *inventory, gb::kUnifiedCurrency, w);
            if (!taken)
                takings.put_back();
        }
        if (!taken && !take_from_wallet(*boss, static_cast<u32>(w), state.safe))
            return {std::string(kWalletRefused), {}};
        // Only the cash route is noted here; remove_exactly has already entered its own part.
        if (!inventory || !taken)
            takings.add({Taken::From::Cash, 0, w});
    }

    // Exactly the bank part, kind by kind, and only when the bank holds it now.
    if (inventory && two_currencies && b > 0) {
        // Read again, because the wallet step has run since the first reading.
        bool paid = non_negative(bank_balance(*inventory)) >= b;
        u64 missing = b;
        for (u32 kind : gb::kOlderCurrencies) {
            if (!paid || missing == 0)
                break;
            const u64 held = non_negative(currency_amount(*inventory, kind));
            // With 700 missing and kinds holding 500 and 900, this takes 500 and then 200.
            const u64 part = held < missing ? held : missing;
            if (part == 0)
                continue;
            paid = remove_exactly(takings, *inventory, kind, part);
            missing -= part;
        }
        if (!paid || missing > 0) {
            // Returns the wallet's part as well, since both sit in the same ledger.
            takings.put_back();
            return {std::string(kBankRefused), {}};
        }
    }

    // Subtracted from the live balance and not from the copy read earlier, because put_back may
    // have added to the Safe on the way here.
    state.safe -= s;
    const Wallet parts = Wallet::of(w, b, s);
    log_fmt("vellmark: request payment {} deducted: {}", cost, wallet_summary_text(parts));
    return {std::nullopt, parts};
}

} // namespace ormel
