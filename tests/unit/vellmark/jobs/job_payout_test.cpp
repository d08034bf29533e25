// A won job's money into the wallet and the Safe, and the crew's pay taken back out of
// the wallet later, in parts, with every refusal passed on.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel/schedule.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/jobs/job_payout.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace {

using namespace ormel;

class JobPay : public GamePlayWorld {};

// The boss share is what the crew leaves over. Keep crew_paid at or below fenced, or the unsigned
// subtraction wraps to a huge share.
OpOutcome won(u32 fenced, u32 crew_paid) {
    OpOutcome o;
    o.success = true;
    o.fenced = fenced;
    o.crew_paid = crew_paid;
    o.boss_share = fenced - crew_paid;
    return o;
}

// The wallet holds 20,000. If the whole fenced value fits, all of it goes in and the crew's pay is
// withdrawn later. If not, only the boss share is paid, and what finds no room goes to the Safe.
// With 19,000 held, 1,000 fits but 1,001 does not, so just the share of 600 is added. A wallet
// already past the limit has room for 0.
TEST_F(JobPay, WalletRoomAndTheSafe) {
    const struct {
        const char* name;
        i32 wallet;
        u32 fenced, crew;
        JobPayment payment;
        bool withdraw;
        i32 wallet_after;
        u64 safe_after;
    } cases[] = {
        {"the whole value fits", 19000, 1000, 400, {600, 0, true}, true, 20000, 0},
        {"one dollar over", 19000, 1001, 401, {600, 0, false}, false, 19600, 0},
        {"the share beyond the room", 19000, 5000, 1000, {1000, 3000, false}, false, 20000, 3000},
        {"a full wallet", 25000, 5000, 1000, {0, 4000, false}, false, 25000, 4000},
        {"exactly full", 20000, 5000, 1000, {0, 4000, false}, false, 20000, 4000},
        {"nothing fenced", 0, 0, 0, {0, 0, false}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModState state;
        Notices notices;
        game().set_item_count(player(), kCash, c.wallet);
        const JobPayout out = pay_job_result(state, won(c.fenced, c.crew), std::string("note"), notices);
        EXPECT_EQ(out.payment, c.payment);
        EXPECT_EQ(out.withdraw.has_value(), c.withdraw);
        // The amount to take back is the crew's pay, and it is set only when that pay went into
        // the wallet.
        if (c.withdraw) {
            EXPECT_EQ(*out.withdraw, c.crew);
        }
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        EXPECT_EQ(state.safe, c.safe_after);
        // The note waits for the withdrawal when deferred, else it is raised now.
        EXPECT_EQ(notices.items.size(), c.withdraw ? 0u : 1u);
    }
}

TEST_F(JobPay, RefusedCashGoesToTheSafeAndNoBossAllOfIt) {
    ModState state;
    Notices notices;
    game().set_item_count(player(), kCash, 100);
    // The wallet has room, but the inventory refuses the cash, so the 700 must end up in the Safe
    // and not be lost.
    game().set_inventory_accepts(player(), false);
    JobPayout out = pay_job_result(state, won(1000, 300), std::nullopt, notices);
    EXPECT_EQ(out.payment, (JobPayment{0, 700, false}));
    EXPECT_EQ(state.safe, 700u);
    EXPECT_TRUE(notices.empty());

    game().set_player(nullptr);
    out = pay_job_result(state, won(1000, 300), std::string("dropped"), notices);
    EXPECT_EQ(out.payment, (JobPayment{0, 700, false}));
    // The state is the one from the first payout, so the Safe now holds 700 twice. The crew's 300
    // is not put there.
    EXPECT_EQ(state.safe, 1400u);
    EXPECT_TRUE(notices.empty());
}

// One take removes at most 10,000, so 25,000 needs three: 10,000, 10,000 and 5,000. A wallet with
// less than the pay gives what it has, and an empty one is a success of 0 without any take.
TEST_F(JobPay, CrewPayTakenBackInParts) {
    const struct {
        const char* name;
        i32 wallet;
        u32 crew_pay;
        i64 takes_left;
        bool ok;
        u32 taken;
        i32 wallet_after;
        usize takes;
    } cases[] = {
        {"under one take", 20000, 400, -1, true, 400, 19600, 1},
        {"above one take", 30000, 25000, -1, true, 25000, 5000, 3},
        {"less held than the pay", 7000, 25000, -1, true, 7000, 0, 1},
        {"nothing held", 0, 500, -1, true, 0, 0, 0},
        {"refused on the second part", 30000, 25000, 1, false, 0, 20000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game().set_item_count(player(), kCash, c.wallet);
        // -1 sets no limit; 1 lets the first take through and refuses the second.
        game().set_takes_left(c.takes_left);
        // Calls pile up in the game across cases, so they are cleared for the count to cover this
        // case only.
        game().clear_calls();
        const Result<u32> r = withdraw_crew_pay(c.crew_pay);
        EXPECT_EQ(r.is_ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.value(), c.taken);
        } else {
            EXPECT_EQ(r.error().kind(), ErrorKind::Refused);
        }
        // After a refusal on the second part, the first 10,000 stays taken: 30,000 becomes 20,000,
        // and the caller gets the error without that amount.
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        EXPECT_EQ(game().calls_named("take_inventory_item").size(), c.takes);
    }
    // A wallet that cannot be read has given nothing: its error goes on instead of a pay of 0.
    game().set_item_count(player(), kCash, 3000);
    game().fail_one_call("ped_inventory", 0);
    game().clear_calls();
    EXPECT_TRUE(withdraw_crew_pay(500).is_error());
    EXPECT_EQ(game().item_count(player(), kCash), 3000);
    EXPECT_TRUE(game().calls_named("take_inventory_item").empty());

    game().set_player(nullptr);
    EXPECT_EQ(withdraw_crew_pay(10).error().kind(), ErrorKind::NotInGame);
}

// The withdrawal runs from a timer 2,500 ms after it is scheduled, and the note is shown only if
// the cash was really taken.
TEST_F(JobPay, TheNoteIsShownOnlyOncePaid) {
    const u64 start = now();
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        game().set_item_count(player(), kCash, 20000);
        game().set_takes_left(refuse ? 0 : -1);
        // Texts from the first round remain in the list, so the check compares with the count
        // before scheduling.
        const usize shown_before = game().screen_texts().size();
        schedule_crew_pay_withdraw(CallCtx{context(), now()}, std::string("Crew paid $400: Rico-12 $400."), 400);
        // One millisecond early, nothing may have left the wallet.
        run_due_timers(context(), now() + 2499);
        EXPECT_EQ(game().item_count(player(), kCash), 20000);
        run_due_timers(context(), now() + 2500);
        EXPECT_EQ(game().item_count(player(), kCash), refuse ? 20000 : 19600);
        EXPECT_EQ(game().screen_texts().size(), shown_before + (refuse ? 0u : 1u));
        EXPECT_TRUE(context().borrow()->schedule.pending.empty()); // one run, then gone
    }
    (void)start;
}

} // namespace
