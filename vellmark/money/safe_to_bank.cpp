/*
 * Moves one run's worth of money out of state.safe, into the bank or, when the bank moves nothing,
 * into the wallet. collect_under_borrow does the transfer on the borrowed state and returns an
 * outcome; collect_safe_to_bank acts on it by scheduling the later log report, saving the state
 * and showing the text. Both paths lower the Safe only after the bank or the wallet has answered
 * that it took the money.
 */
#include "vellmark/money/safe_to_bank.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/entities/player.h"
#include <optional>
#include <string>
#include "ormel/game/world/screen_text.h"
#include "ormel/schedule.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/jobs/job_payout.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/bank.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// "some(5)" or "none", as the log shows an optional number.
std::string optional_text(std::optional<u64> v) { return v ? format("some({})", *v) : std::string("none"); }

// Empty when the counters can't be read. The value goes into log lines only and doesn't steer the
// transfer.
std::optional<u64> first_counter(const Ped& boss) {
    const Result<std::array<u64, 4>> c = inventory_counters(boss);
    return c.is_ok() ? std::optional<u64>(c.value()[0]) : std::nullopt;
}

std::string bank_error_text(const BankError& e) {
    return e.message.empty() ? format("code {}", e.code) : format("code {}: {}", e.code, e.message);
}

// Carries what is left to do from the transfer to its caller. In report_counter_before the outer
// optional says that a deposit was made, the inner one whether the counter could be read before
// it.
struct SafeToBankOutcome {
    bool moved = false; // the Safe changed
    std::string notification;
    // After a deposit: the inventory's first counter before it, for the report 2 s later.
    std::optional<std::optional<u64>> report_counter_before;
};

// An error leaves the Safe unchanged. A success with `moved` false means that the Safe was empty
// or the wallet had no room, and it still brings a text for the player.
Result<SafeToBankOutcome> collect_under_borrow(ModState& state) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    SafeToBankOutcome out;
    if (state.safe == 0) {
        out.notification = "The Ostrel Safe is empty.";
        return out;
    }
    const u64 asked = state.safe < u64{kBankDepositMax} ? state.safe : u64{kBankDepositMax};
    // Has to be read before the deposit, since the report logs it as the old value beside a later
    // reading.
    const std::optional<u64> counter = first_counter(*boss);
    const std::optional<PlayerIdentity> who = player_identity_and_inventory();
    const BankResult deposit = bank_deposit(who ? who->inventory : 0, static_cast<i64>(asked));
    if (deposit.ok() && deposit.moved > 0) {
        // Capped at what the Safe holds, so a larger reported amount can't wrap the unsigned
        // subtraction below.
        const u64 m = static_cast<u64>(deposit.moved) < state.safe ? static_cast<u64>(deposit.moved) : state.safe;
        const bool whole = m == state.safe;
        state.safe -= m;
        out.moved = true;
        log_fmt("vellmark: safe -> bank {} of {} (bank before {}), {} left", m, asked, optional_text(counter),
                state.safe);
        // This sets the outer optional even when `counter` is empty, so the report is still
        // scheduled and logs "none" as the old value.
        out.report_counter_before = counter;
        ops_log_push(state,
                     format("[SAFE] {} to your bank account (left {})", format_money(m), format_money(state.safe)));
        out.notification = format("Moved {} from the Ostrel Safe to your bank account{}.", format_money(m),
                                  whole ? std::string()
                                        : format(" ({} left in the Safe: BuckMe takes {} per deposit, collect again)",
                                                 format_money(state.safe), format_money(kBankDepositMax)));
        return out;
    }

    log_fmt("vellmark: SAFE -> BANK FALLBACK: the bank refused the deposit ({}); paying what fits into the wallet "
            "instead",
            deposit.error ? bank_error_text(*deposit.error) : std::string("nothing moved"));
    const Result<u32> held = item_count(*boss, game_build::kItemCash);
    // An unreadable cash count is passed on as empty and not as 0, so job_wallet_room can tell it
    // from a wallet without cash.
    const u32 room = job_wallet_room(held.is_ok() ? std::optional<u32>(held.value()) : std::nullopt);
    const u32 take = static_cast<u32>(state.safe < room ? state.safe : room);
    if (take == 0) {
        out.notification = "Your bank account didn't take the deposit, and your wallet is full ($20,000). Spend "
                           "some, then collect again.";
        return out;
    }
    // Must stay ahead of the subtraction: on an error TRY returns here, before the Safe is
    // reduced.
    TRY(give_cash(*boss, take));
    state.safe -= take;
    out.moved = true;
    ops_log_push(state, format("[SAFE] Bank refused: took {} to the wallet (left {})", format_money(take),
                               format_money(state.safe)));
    out.notification = format("Your bank account didn't take the deposit: took {} to your wallet instead ({} left in "
                              "the Safe).",
                              format_money(take), format_money(state.safe));
    return out;
}

// The callback runs after this function has returned, so it holds the old counter by value and
// looks up the player again; what it can't find by then is logged as "none". Its stop answer makes
// it a single report.
void schedule_report(const CallCtx& ctx, std::optional<u64> counter_before) {
    auto report = [counter_before](const CallCtx&, u64) {
        const std::optional<Ped> boss = player_ped();
        const std::optional<PlayerIdentity> who = player_identity_and_inventory();
        const std::string balance = who ? format("some({})", bank_balance(who->inventory)) : std::string("none");
        log_fmt("vellmark: safe -> bank: bank now {} (slots {}), was {}", balance,
                optional_text(boss ? first_counter(*boss) : std::nullopt), optional_text(counter_before));
        return TimerAnswer::stop();
    };
    auto c = ctx.context.borrow();
    schedule_timer(c->schedule, ctx.now + kSafeBankReportDelayMs, TimerTask(std::move(report)));
}

} // namespace

Status collect_safe_to_bank(const CallCtx& ctx, ModStateCell& cell) {
    std::string notification;
    {
        // The block ends the borrow before show_notification is called. The text is moved to the
        // outer string because the outcome dies with the block.
        auto s = cell.borrow();
        Result<SafeToBankOutcome> out = collect_under_borrow(*s);
        if (out.is_error())
            return out.release_error();
        if (out.value().report_counter_before)
            schedule_report(ctx, *out.value().report_counter_before);
        if (out.value().moved)
            save_mod_state(ctx, *s);
        notification = static_cast<std::string&&>(out.value().notification);
    }
    (void)show_notification(notification);
    return {};
}

} // namespace ormel
