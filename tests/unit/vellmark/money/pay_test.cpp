// Paying from the Ostrel Safe, then the wallet: all or nothing, the wallet taken in
// chunks of at most $10,000 and given back after a shortfall.
#include "tests/unit/ormel/game/fixture_play.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;

class Pay : public GamePlayWorld {};

// For 25,000 with 1,000 in the Safe, the wallet owes 24,000, taken as 10,000, 10,000 and 4,000. If
// the second take is refused, the first 10,000 goes back and the Safe keeps its 1,000. A payment
// the two cannot cover together is refused before any take.
TEST_F(Pay, Table) {
    const struct {
        const char* name;
        u64 safe;
        i32 wallet;
        u32 amount;
        i64 takes_left; // -1: the wallet never refuses
        bool accepts;
        const char* refusal; // null: paid
        u64 safe_after;
        i32 wallet_after;
        // Attempts, including the refused one: a single allowed take followed by a refusal counts
        // as 2.
        size_t takes;
    } cases[] = {
        {"Safe only", 800, 0, 500, -1, true, nullptr, 300, 0, 0},
        {"Safe exactly", 500, 9, 500, -1, true, nullptr, 0, 9, 0},
        {"nothing to pay", 0, 0, 0, -1, true, nullptr, 0, 0, 0},
        {"short", 300, 500, 1000, -1, true, "Need $1,000 (Safe $300 + wallet $500 = $800).", 300, 500, 0},
        {"split", 300, 5000, 1000, -1, true, nullptr, 0, 4300, 1},
        {"wallet only", 0, 10000, 10000, -1, true, nullptr, 0, 0, 1},
        {"wallet refuses", 300, 5000, 1000, -1, false, "Could not take the money from your wallet.", 300, 5000, 1},
        {"above $10,000 from the wallet", 1000, 30000, 25000, -1, true, nullptr, 0, 6000, 3},
        {"shortfall in the middle of the chunks", 1000, 30000, 25000, 1, true,
         "Could not take the money from your wallet.", 1000, 30000, 2},
        {"shortfall at the last chunk", 0, 30000, 30000, 2, true, "Could not take the money from your wallet.", 0, 30000,
         3},
        {"a large Safe", ~u64{0}, 0, ~u32{0}, -1, true, nullptr, ~u64{0} - ~u32{0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModState state;
        state.safe = c.safe;
        game().set_item_count(player(), kCash, c.wallet);
        game().set_takes_left(c.takes_left);
        game().set_inventory_accepts(player(), c.accepts);
        // Setting up the row may itself call the game, so the record is emptied right before the
        // payment.
        game().clear_calls();
        const PayOutcome out = pay_from_safe_then_wallet(state, c.amount);
        if (c.refusal)
            EXPECT_EQ(out.refusal, std::optional<std::string>(c.refusal));
        else
            EXPECT_TRUE(out.ok()) << *out.refusal;
        EXPECT_EQ(state.safe, c.safe_after);
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        EXPECT_EQ(game().calls_named("take_inventory_item").size(), c.takes);
        // Argument 3 is the amount of the take, which must stay within the $10,000 chunk.
        for (const auto& call : game().calls_named("take_inventory_item"))
            EXPECT_LE(call.args.at(3), 10000u);
    }
}

// After a shortfall the wallet may refuse its cash back too: that cash goes into the
// Safe, so the boss's money neither vanishes nor grows.
TEST_F(Pay, CashTheWalletWillNotTakeBackGoesIntoTheSafe) {
    ModState state;
    state.safe = 1000;
    game().set_item_count(player(), kCash, 30000);
    // The wallet owes 25,000 here, so two takes of 10,000 succeed and the last one, for 5,000, is
    // refused.
    game().set_takes_left(2);
    game().fail_one_call("add_inventory_item", 0);
    EXPECT_EQ(pay_from_safe_then_wallet(state, 26000).refusal,
              std::optional<std::string>("Could not take the money from your wallet."));
    EXPECT_EQ(game().item_count(player(), kCash), 10000);
    // Safe and wallet held 31,000 together before the call and still do: 21,000 plus 10,000.
    EXPECT_EQ(state.safe, 21000u) << "the $20,000 taken comes back through the Safe";
}

// The Safe alone could cover the 10, so the refusal shows that the player is checked before any
// money moves.
TEST_F(Pay, NotInTheWorldWithoutThePlayer) {
    ModState state;
    state.safe = 5000;
    game().set_player(nullptr);
    EXPECT_EQ(pay_from_safe_then_wallet(state, 10).refusal, std::optional<std::string>("Not in the world."));
    EXPECT_EQ(state.safe, 5000u);
}

// An unreadable wallet is no error in itself: it counts as $0, which refuses 200 but still lets
// the Safe pay 100 alone.
TEST_F(Pay, AWalletThatCannotBeReadCountsAsEmpty) {
    ModState state;
    state.safe = 100;
    game().set_item_count(player(), kCash, 5000);
    game().set_inventory(player(), false);
    EXPECT_EQ(pay_from_safe_then_wallet(state, 200).refusal,
              std::optional<std::string>("Need $200 (Safe $100 + wallet $0 = $100)."));
    EXPECT_TRUE(pay_from_safe_then_wallet(state, 100).ok());
    EXPECT_EQ(state.safe, 0u);
}

} // namespace
