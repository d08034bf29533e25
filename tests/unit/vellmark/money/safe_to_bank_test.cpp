// The Ostrel Safe into the bank on the stand-in game's inventory transactions, 100,000 a
// run, and into the wallet up to $20,000 when the bank refuses.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel/schedule.h"
#include "vellmark/money/safe_to_bank.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::Fault;
namespace gb = ormel::game_build;

class SafeToBank : public GamePlayWorld {
protected:
    void SetUp() override {
        GamePlayWorld::SetUp();
        game().set_unified_currency(player(), true);
    }
    i64 bank() { return game().currency(player(), gb::kUnifiedCurrency); }
};

TEST_F(SafeToBank, AHundredThousandARun) {
    ModState state;
    state.safe = 250000;
    const char* texts[] = {
        "Moved $100,000 from the Ostrel Safe to your bank account ($150,000 left in the Safe: BuckMe takes "
        "$100,000 per deposit, collect again).",
        "Moved $100,000 from the Ostrel Safe to your bank account ($50,000 left in the Safe: BuckMe takes $100,000 "
        "per deposit, collect again).",
        "Moved $50,000 from the Ostrel Safe to your bank account.",
    };
    for (const char* text : texts) {
        const SafeToBankOutcome out = collect_safe_to_bank(state).value();
        EXPECT_TRUE(out.moved);
        EXPECT_EQ(out.notification, text);
        EXPECT_TRUE(out.report_counter_before.has_value());
    }
    EXPECT_EQ(state.safe, 0u);
    EXPECT_EQ(bank(), 250000);
    EXPECT_EQ(state.ops_log.front(), "[SAFE] $50,000 to your bank account (left $0)");
    EXPECT_EQ(collect_safe_to_bank(state).value().notification, "The Ostrel Safe is empty.");

    // The report 2 s after a deposit logs the balance then.
    schedule_safe_bank_report(CallCtx{context(), now()}, 7);
    run_due_timers(context(), now() + 1999);
    run_due_timers(context(), now() + 2000);
    usize reports = 0;
    for (const std::string& m : log_messages(host()))
        reports += m.rfind("vellmark: safe -> bank: bank now some(250000)", 0) == 0 && m.find("was some(7)") != m.npos;
    EXPECT_EQ(reports, 1u);
}

TEST_F(SafeToBank, TheWalletWhenTheBankRefuses) {
    game().set_fault("begin_transaction", Fault::AnswerZero);
    const struct {
        i32 wallet;
        u64 safe;
        const char* text;
        u64 safe_after;
        i32 wallet_after;
    } cases[] = {
        {19000, 5000,
         "Your bank account didn't take the deposit: took $1,000 to your wallet instead ($4,000 left in the Safe).",
         4000, 20000},
        {2000, 5000,
         "Your bank account didn't take the deposit: took $5,000 to your wallet instead ($0 left in the Safe).", 0,
         7000},
        {20000, 5000,
         "Your bank account didn't take the deposit, and your wallet is full ($20,000). Spend some, then collect "
         "again.",
         5000, 20000},
        {25000, 5000,
         "Your bank account didn't take the deposit, and your wallet is full ($20,000). Spend some, then collect "
         "again.",
         5000, 25000},
    };
    for (const auto& c : cases) {
        ModState state;
        state.safe = c.safe;
        game().set_item_count(player(), kCash, c.wallet);
        const SafeToBankOutcome out = collect_safe_to_bank(state).value();
        EXPECT_EQ(out.notification, c.text);
        EXPECT_EQ(out.moved, c.safe_after != c.safe);
        EXPECT_EQ(state.safe, c.safe_after);
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        EXPECT_EQ(bank(), 0);
    }
    // The wallet refusing the cash leaves the Safe as it was and answers the error.
    ModState state;
    state.safe = 5000;
    game().set_item_count(player(), kCash, 0);
    game().set_inventory_accepts(player(), false);
    EXPECT_TRUE(collect_safe_to_bank(state).is_error());
    EXPECT_EQ(state.safe, 5000u);
}

TEST_F(SafeToBank, NotInTheWorld) {
    ModState state;
    state.safe = 100;
    game().set_player(nullptr);
    EXPECT_EQ(collect_safe_to_bank(state).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(state.safe, 100u);
}

} // namespace
