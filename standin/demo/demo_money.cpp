// Demo step: the boss pays $23,500 from the Ostrel Safe and a wallet that gives at most
// $10,000 a take, then is told what he lacks for a bigger bill.
#include "standin/demo/demo_money.h"

#include <cstdio>
#include <string>

#include "ormel-rt/game_build/bank.h"
#include "ormel/game/inventory/inventory.h"
#include "vellmark/money/bank.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace standin {

namespace {

using namespace ormel;

// Reads the cash and the bank from the game but the Safe from `state`, so a payment has to show up
// in both places. A player without an identity counts as having nothing in the bank. Negative
// amounts become 0 before the cast, since -1 as a u64 would be an enormous sum.
std::string summary(Game& world, const EntityRef& player, const ModState& state) {
    const auto who = player_identity_and_inventory();
    const i64 bank = who ? bank_balance(who->inventory) : 0;
    const i32 cash = world.item_count(player, game_build::kItemCash);
    return wallet_summary_text(
        Wallet::of(static_cast<u64>(cash < 0 ? 0 : cash), static_cast<u64>(bank < 0 ? 0 : bank), state.safe));
}

} // namespace

bool demo_money(Game& world, const EntityRef& player) {
    if (!item_info(game_build::kItemCash))
        world.add_item(game_build::kItemCash, 0x11111111);
    ModState state;
    state.safe = 4000;
    world.set_item_count(player, game_build::kItemCash, 25000);
    world.set_currency(player, game_build::kOlderCurrencies[0], 2500);
    const std::string before = summary(world, player, state);
    std::printf("demo: the boss has %s\n", before.c_str());
    // Counted, not cleared: the session's list of entity calls comes after this step.
    const size_t takes_before = world.calls_named("take_inventory_item").size();
    // The Safe gives its 4,000 first, which leaves 19,500 for the wallet: one take of 10,000 and
    // one of 9,500. The cash ends at 25,000 - 19,500 = 5,500.
    const PayOutcome paid = pay_from_safe_then_wallet(state, 23500);
    const size_t takes = world.calls_named("take_inventory_item").size() - takes_before;
    const std::string after = summary(world, player, state);
    std::printf("demo: he pays $23,500: the Safe first, then the wallet in %zu takes; now %s\n", takes, after.c_str());
    // Asked after the first payment, so the Safe is at 0 and the wallet at 5,500. The $2,500 in
    // the bank is not counted in the refusal's sum.
    const PayOutcome refused = pay_from_safe_then_wallet(state, 50000);
    std::printf("demo: a $50,000 bill: \"%s\"\n", refused.refusal ? refused.refusal->c_str() : "(paid)");
    // An empty Safe drops out of the summary, hence no Vault part in `after`. The last comparison
    // takes a new summary once the big bill was refused, which proves that a refusal takes
    // nothing, not even a part.
    const bool worked = before == "Wallet $25,000 + BuckMe $2,500 + Vault $4,000" && paid.ok() && takes == 2 &&
                        after == "Wallet $5,500 + BuckMe $2,500" &&
                        refused.refusal == "Need $50,000 (Safe $0 + wallet $5,500 = $5,500)." &&
                        summary(world, player, state) == after;
    if (!worked)
        std::printf("demo: the money did not go as shown\n");
    return worked;
}

} // namespace standin
