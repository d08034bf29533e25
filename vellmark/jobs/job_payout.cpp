/*
 * Moves a won job's money into the wallet and the Safe, and later takes the crew's part back out
 * of the wallet. pay_job_result chooses between paying the whole fenced value now and paying just
 * the boss share; in the first case it returns an amount that the caller must pass to
 * schedule_crew_pay_withdraw. That starts a timer task which calls withdraw_crew_pay and asks to
 * run again for as long as the retry verdict says so.
 */
#include "vellmark/jobs/job_payout.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/spawning/retry.h"
#include "ormel/schedule.h"
#include "vellmark/core/saturating.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

namespace {

struct CrewPayWithdrawTask {
    bool started = false;
    // Time of the task's first run, not of its scheduling, so the delay before it does not use up
    // the retry window.
    u64 first_ms = 0;
    std::optional<std::string> note;
    u32 crew_pay = 0;
    u64 window_ms = 0;

    TimerAnswer operator()(const CallCtx&, u64 now) {
        if (!started) {
            started = true;
            first_ms = now;
        }
        Status outcome;
        const Result<u32> taken = withdraw_crew_pay(crew_pay);
        // An error skips the note, so the player is not told of a crew payment that did not go
        // through.
        if (taken.is_error())
            outcome = taken.error();
        else if (note)
            show_notification(*note);
        if (retry_verdict(outcome, now, first_ms, window_ms) == RetryVerdict::TryAgain)
            return TimerAnswer::at(now + 1);
        return TimerAnswer::stop();
    }
};

} // namespace

// The comparison comes before the subtraction, as the unsigned result would wrap above the cap.
// Holding 19500 leaves room for 500.
u32 job_wallet_room(std::optional<u32> cash) { return cash && *cash <= kJobWalletCap ? kJobWalletCap - *cash : 0; }

JobPayout pay_job_result(ModState& state, const OpOutcome& outcome, const std::optional<std::string>& note,
                         Notices& notices) {
    JobPayout out;
    const std::optional<Ped> boss = player_ped();
    if (!boss) {
        state.safe = sat_add<u64>(state.safe, outcome.boss_share);
        out.payment = {0, outcome.boss_share, false};
        return out;
    }
    const Result<u32> held = item_count(*boss, game_build::kItemCash);
    const u32 room = job_wallet_room(held.is_ok() ? std::optional<u32>(held.value()) : std::nullopt);
    // With 5000 held the room is 15000. A score of 12000 fits, so all of it goes in; with a boss
    // share of 4000, payment reports 4000 and withdraw is 8000. If the game refuses the cash, the
    // code falls through to the split below.
    if (outcome.fenced >= 1 && outcome.fenced <= room && give_cash(*boss, outcome.fenced).is_ok()) {
        out.payment = {outcome.boss_share, 0, true};
        out.withdraw = outcome.crew_paid;
        return out;
    }
    const u32 part = outcome.boss_share < room ? outcome.boss_share : room;
    // Stays 0 when the give fails, so the Safe then receives the full boss share. With a share of
    // 16000 and room for 15000, the Safe gets 1000.
    u32 given = 0;
    if (part > 0 && give_cash(*boss, part).is_ok())
        given = part;
    state.safe = sat_add<u64>(state.safe, outcome.boss_share - given);
    if (note)
        notices.notify(*note);
    out.payment = {given, outcome.boss_share - given, false};
    return out;
}

Result<u32> withdraw_crew_pay(u32 crew_pay) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    // A wallet that can't be read gave nothing: its error, never a pay shown as taken.
    const u32 cash = TRY(item_count(*boss, game_build::kItemCash));
    const u32 want = crew_pay < cash ? crew_pay : cash;
    u32 taken = 0;
    while (taken < want) {
        const u32 left = want - taken;
        const u32 ask = left < kWalletTakeChunk ? left : kWalletTakeChunk;
        Result<u32> got = take_cash(*boss, ask);
        if (got.is_error()) {
            log_fmt("vellmark: crew pay: the wallet refused {} ({} of {} taken): {}", ask, taken, want, got.error());
            return got.release_error();
        }
        // Counted before the short take is checked, so the log includes it. A take that gives less
        // than asked, even nothing, leaves the loop, which therefore cannot spin.
        taken += got.value();
        if (got.value() != ask) {
            log_fmt("vellmark: crew pay: the wallet gave {} of {} ({} of {} taken)", got.value(), ask, taken, want);
            return Error::refused("the wallet gave less than the crew's pay");
        }
    }
    return taken;
}

void schedule_crew_pay_withdraw(const CallCtx& ctx, std::optional<std::string> note, u32 crew_pay) {
    auto c = ctx.context.borrow();
    // A context wait of 0 means unset here and gives the task 8 seconds.
    const u64 window = c->model_wait_ms ? c->model_wait_ms : 8000;
    schedule_timer(c->schedule, ctx.now + kCrewPayWithdrawDelayMs,
                   TimerTask(CrewPayWithdrawTask{false, 0, std::move(note), crew_pay, window}));
}

} // namespace ormel
