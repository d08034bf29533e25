/*
 * Charges a price against state.safe first and the wallet for the rest, or refuses with a text.
 * The wallet part is taken before the Safe is reduced, so a failed take has only wallet money to
 * undo. Takes and give-backs both run in chunks, since one call moves a limited sum.
 */
#include "vellmark/money/pay.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/entities/player.h"
#include "vellmark/core/saturating.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr u32 kWalletGiveChunk = game_build::kGiveCashMax;

// Puts back what a failed take removed; answers what could not be put back.
u64 give_back(const Ped& boss, u64 taken) {
    // Stops at the first refused chunk; what is left in `taken` is the answer, 0 when everything
    // went back.
    while (taken > 0) {
        const u32 part = static_cast<u32>(taken < kWalletGiveChunk ? taken : kWalletGiveChunk);
        if (give_cash(boss, part).is_error())
            break;
        taken -= part;
    }
    return taken;
}

} // namespace

u64 give_back_to_wallet(const Ped& boss, u64 amount) { return give_back(boss, amount); }

bool take_from_wallet(const Ped& boss, u32 amount, u64& safe) {
    u64 taken = 0;
    while (taken < amount) {
        const u64 left = amount - taken;
        // 25000 is asked for as 10000, 10000 and 5000.
        const u32 ask = static_cast<u32>(left < kWalletTakeChunk ? left : kWalletTakeChunk);
        const Result<u32> got = take_cash(boss, ask);
        if (got.is_ok())
            taken += got.value();
        // A short answer ends the loop, but its part is already counted, so the undo below returns
        // it too.
        if (got.is_error() || got.value() != ask)
            break;
    }
    if (taken == amount)
        return true;
    const u64 refused = give_back(boss, taken);
    safe = sat_add(safe, refused);
    log_fmt("vellmark pay: the wallet gave {} of {}; {} put back{}", taken, amount, taken - refused,
            refused ? format(", {} went into the Safe", refused) : std::string());
    return false;
}

PayOutcome pay_from_safe_then_wallet(ModState& state, u32 amount) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return {"Not in the world."};
    // An unreadable cash count is taken as 0, so only the Safe can then cover the price.
    const Result<u32> held = item_count(*boss, game_build::kItemCash);
    const u64 cash = held.is_ok() ? held.value() : 0;
    const u64 safe = state.safe;
    const u64 both = sat_add(cash, safe);
    if (both < amount)
        return {format("Need {} (Safe {} + wallet {} = {}).", format_money(amount), format_money(safe),
                       format_money(cash), format_money(both))};
    // With 300 in the Safe and a price of 1000, the Safe pays 300 and the wallet 700.
    const u64 safe_part = safe < amount ? safe : amount;
    const u32 wallet_part = static_cast<u32>(amount - safe_part);
    // state.safe can grow on this path, by money the wallet would not take back, so a refused
    // payment may still have changed the state.
    if (wallet_part > 0 && !take_from_wallet(*boss, wallet_part, state.safe))
        return {"Could not take the money from your wallet."};
    state.safe -= safe_part;
    return {};
}

} // namespace ormel
