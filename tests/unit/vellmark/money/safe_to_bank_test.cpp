// The Ostrel Safe into the bank on the stand-in game's inventory transactions, 100,000 a
// run, and into the wallet up to $20,000 when the bank refuses; each run saves what moved
// and shows one notification.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel/schedule.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/safe_to_bank.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::Fault;
namespace gb = ormel::game_build;

// Collects the Safe through `collect_safe_to_bank` and follows the money to where it ends up: the
// bank account first, or the wallet if the deposit is refused. Every test reads the same mod state
// cell that the collection changes, and compares the Safe, the target balance, the number of saves
// and the text shown. The unified flag is set for all tests, so `bank()` needs to look at one
// currency kind only. A deposit also leaves a delayed report behind, which appears in the log only
// once the timers are run.
class SafeToBank : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        game().set_unified_currency(player(), true);
        // Zeroed after the base setup, so that the counts in the tests cover only their own
        // collections.
        testing_only::reset_mod_state_saves();
    }
    i64 bank() { return game().currency(player(), gb::kUnifiedCurrency); }
    u64 safe() { return cell().borrow()->safe; }
    void set_safe(u64 v) { cell().borrow()->safe = v; }
    // Runs one collection: its notification, the only text it shows.
    std::string collect() {
        const usize shown = notifications().size();
        EXPECT_TRUE(collect_safe_to_bank(ctx(), cell()).is_ok());
        const std::vector<std::string> after = notifications();
        EXPECT_EQ(after.size(), shown + 1);
        EXPECT_EQ(game().screen_texts().back().kind, standin::ScreenText::Kind::Notification);
        // The EXPECTs above do not stop the test, so a collection that showed nothing yields an
        // empty string here instead of an earlier notification.
        return after.size() > shown ? after.back() : std::string();
    }
    usize logged_starting(std::string_view start, std::string_view containing = {}) {
        usize n = 0;
        for (const std::string& m : log_messages(host()))
            n += m.rfind(start, 0) == 0 && m.find(containing) != m.npos;
        return n;
    }
};

// The bank's limit per deposit splits 250,000 into 100,000, 100,000 and 50,000. The hint to
// collect again appears only while something is left, and each run that moves money saves once.
TEST_F(SafeToBank, AHundredThousandARun) {
    set_safe(250000);
    const char* texts[] = {
        "Moved $100,000 from the Ostrel Safe to your bank account ($150,000 left in the Safe: BuckMe takes "
        "$100,000 per deposit, collect again).",
        "Moved $100,000 from the Ostrel Safe to your bank account ($50,000 left in the Safe: BuckMe takes $100,000 "
        "per deposit, collect again).",
        "Moved $50,000 from the Ostrel Safe to your bank account.",
    };
    u64 saves = 0;
    for (const char* text : texts) {
        EXPECT_EQ(collect(), text);
        EXPECT_EQ(testing_only::mod_state_saves(), ++saves);
    }
    EXPECT_EQ(safe(), 0u);
    EXPECT_EQ(bank(), 250000);
    // The newest entry is at the front of the log.
    EXPECT_EQ(cell().borrow()->ops_log.front(), "[SAFE] $50,000 to your bank account (left $0)");
    EXPECT_EQ(logged_starting("vellmark: safe -> bank 50000 of 50000 (bank before "), 1u);
    // An empty Safe still gets its notification, but there is nothing to save.
    EXPECT_EQ(collect(), "The Ostrel Safe is empty.");
    EXPECT_EQ(testing_only::mod_state_saves(), saves);

    // Each deposit's report 2 s later logs the balance then.
    run_due_timers(context(), now() + 1999);
    EXPECT_EQ(logged_starting("vellmark: safe -> bank: bank now "), 0u);
    run_due_timers(context(), now() + 2000);
    // The balance is read when the report runs, not when the deposit is made, so all three lines
    // say 250,000 rather than 100,000, 200,000 and 250,000.
    EXPECT_EQ(logged_starting("vellmark: safe -> bank: bank now some(250000)"), 3u);
}

// The wallet is filled only up to 20,000: at 19,000 it has room for 1,000 of the 5,000, at 2,000
// it takes everything. A wallet already at 25,000 has no room, and the excess must not turn into a
// negative amount.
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
        SCOPED_TRACE(c.text);
        set_safe(c.safe);
        game().set_item_count(player(), kCash, c.wallet);
        const u64 saves = testing_only::mod_state_saves();
        EXPECT_EQ(collect(), c.text);
        // A save is due only when the Safe changed, so the two full-wallet rows add none.
        EXPECT_EQ(testing_only::mod_state_saves(), saves + (c.safe_after != c.safe ? 1 : 0));
        EXPECT_EQ(safe(), c.safe_after);
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        EXPECT_EQ(bank(), 0);
    }
    // One line per row, so the fallback is logged even when the wallet is full and nothing moves.
    EXPECT_EQ(logged_starting("vellmark: SAFE -> BANK FALLBACK: the bank refused the deposit ("), 4u);
    // The wallet refusing the cash leaves the Safe as it was, shows nothing and answers
    // the error; the fallback is still logged.
    set_safe(5000);
    game().set_item_count(player(), kCash, 0);
    // The bank fault is still set, so now both targets refuse.
    game().set_inventory_accepts(player(), false);
    const usize shown = game().screen_texts().size();
    EXPECT_TRUE(collect_safe_to_bank(ctx(), cell()).is_error());
    EXPECT_EQ(safe(), 5000u);
    EXPECT_EQ(game().screen_texts().size(), shown);
    EXPECT_EQ(logged_starting("vellmark: SAFE -> BANK FALLBACK: the bank refused the deposit ("), 5u);
}

TEST_F(SafeToBank, NotInTheWorld) {
    set_safe(100);
    game().set_player(nullptr);
    // Without a player the call fails before either target is tried, and the error goes to the
    // caller instead of the screen.
    EXPECT_EQ(collect_safe_to_bank(ctx(), cell()).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(safe(), 100u);
    EXPECT_TRUE(game().screen_texts().empty());
}

} // namespace
