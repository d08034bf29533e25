// The mod's money inside the Windows process: a payment above the wallet's $10,000 per
// take goes through the stand-in game's inventory in chunks, a shortfall puts back what
// was taken, and a bank deposit runs the game's transactions with placements that
// outgrow their list.
#include "ormel-rt/game_build/bank.h"
#include "ormel-rt/host/link.h"
#include "standin/game/game.h"
#include "standin/host/win/win_host.h"
#include "vellmark/money/bank.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

WIN_SCENARIO(mod_money) {
    winhost::link_in_process(host);
    standin::Game game;
    ORMEL_LINK.image_base = game.base();
    constexpr ormel::u32 kCash = 0x7C407083;
    game.add_item(kCash, 0x11111111);
    auto me = game.spawn(standin::Kind::Ped, {{10, 20, 5}});
    game.set_player(&me);

    ormel::ModState state;
    state.safe = 1500;
    game.set_item_count(me, kCash, 40000);
    game.clear_calls();
    const ormel::PayOutcome paid = ormel::pay_from_safe_then_wallet(state, 26500);
    WCHECK(paid.ok());
    WCHECK_EQ(state.safe, 0u);
    WCHECK_EQ(game.item_count(me, kCash), 15000);
    WCHECK_EQ(game.calls_named("take_inventory_item").size(), 3u);

    // The second take is refused: the first chunk goes back, the Safe stays.
    state.safe = 500;
    game.set_takes_left(1);
    const ormel::PayOutcome short_paid = ormel::pay_from_safe_then_wallet(state, 12500);
    WCHECK(!short_paid.ok() && *short_paid.refusal == "Could not take the money from your wallet.");
    WCHECK_EQ(state.safe, 500u);
    WCHECK_EQ(game.item_count(me, kCash), 15000);
    game.set_takes_left(-1);

    // A deposit in five placements, through the unified currency.
    game.set_unified_currency(me, true);
    game.set_placement_size(20000);
    const auto who = ormel::player_identity_and_inventory();
    WCHECK(who.has_value());
    if (!who)
        return;
    const ormel::BankResult deposit = ormel::bank_deposit(who->inventory, 250000);
    WCHECK(deposit.ok() && deposit.moved == 100000);
    WCHECK_EQ(game.currency(me, ormel::game_build::kUnifiedCurrency), 100000);
    WCHECK_EQ(ormel::bank_balance(who->inventory), 100000);
    const ormel::BankResult out = ormel::remove_currency_from_slot(who->inventory, ormel::game_build::kUnifiedCurrency,
                                                                   30000);
    WCHECK(out.ok() && out.moved == 30000);
    WCHECK_EQ(ormel::bank_balance(who->inventory), 70000);
    WCHECK(game.unreleased().empty());
}
