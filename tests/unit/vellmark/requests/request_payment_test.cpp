// Paying a crew request against the stand-in game's books: the wallet, then the bank,
// then the Safe; the wallet's cash in chunks when its currency will not move; exactly
// the bank part, even past two billion and beside a negative kind; and on every failed
// step each part already taken goes back, so wallet + bank + Safe stay as they were.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/game_build/bank.h"
#include "vellmark/requests/request_payment.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::Fault;
namespace gb = ormel::game_build;

constexpr u32 kUnified = gb::kUnifiedCurrency;
constexpr auto kOlder = gb::kOlderCurrencies;

class RequestPay : public GamePlayWorld {
protected:
    // Every dollar the boss has: the wallet's cash item, every currency kind and the Safe.
    i64 books(const ModState& s) {
        i64 sum = game().item_count(player(), kCash) + game().currency(player(), kUnified);
        for (u32 k : kOlder)
            sum += game().currency(player(), k);
        return sum + static_cast<i64>(s.safe);
    }
};

struct Setup {
    i64 unified = 0;
    i64 older[4] = {0, 0, 0, 0};
    i32 cash = 0;
    u64 safe = 0;
    bool unified_inventory = false;
};

// One step failing in turn: which call fails, after how many of its kind went through.
struct FailAt {
    const char* name = nullptr;
    u32 skip = 0;
};

struct Case {
    const char* what;
    Setup setup;
    u32 cost;
    FailAt fail;
    const char* failure; // null: paid
    Wallet parts;
    i64 takes_left = -1;
    i64 placement_size = 0;
    FailAt also;
    i32 cash_after = -1; // -1: not looked at
};

TEST_F(RequestPay, EachPathAgainstTheBooks) {
    const Case cases[] = {
        {"the wallet alone", {5000, {}, 0, 0}, 4000, {}, nullptr, Wallet::of(4000, 0, 0)},
        {"wallet, then bank, then Safe",
         {1000, {500, 700, 0, 0}, 0, 10000},
         4000,
         {},
         nullptr,
         Wallet::of(1000, 1200, 1800)},
        {"the bank's kinds in order", {0, {300, 0, 900, 5000}, 0, 0}, 1000, {}, nullptr, Wallet::of(0, 1000, 0)},
        {"short",
         {1000, {500, 700, 0, 0}, 0, 0},
         4000,
         {},
         "Need $4,000 — Wallet $1,000 + BuckMe $1,200 + Gang Vault $0 = $2,200."},
        {"one currency keeps no bank apart",
         {3000, {5000, 0, 0, 0}, 0, 0, true},
         4000,
         {},
         "Need $4,000 — Wallet $3,000 + BuckMe $0 + Gang Vault $0 = $3,000."},
        {"one currency pays from the wallet", {5000, {}, 0, 0, true}, 4000, {}, nullptr, Wallet::of(4000, 0, 0)},
        {"exactly the bank part past two billion",
         {0, {3000000000, 0, 0, 0}, 0, 0},
         5000,
         {},
         nullptr,
         Wallet::of(0, 5000, 0)},
        {"a negative kind is left alone", {0, {-5000, 9000, 0, 0}, 0, 0}, 3000, {}, nullptr, Wallet::of(0, 3000, 0)},
        {"the Safe alone", {0, {}, 0, 9000}, 9000, {}, nullptr, Wallet::of(0, 0, 9000)},
        // The wallet's currency refuses: its cash pays, in chunks of $10,000.
        {"wallet currency refused, cash pays",
         {25000, {}, 30000, 0},
         25000,
         {"commit_transaction", 0},
         nullptr,
         Wallet::of(25000, 0, 0),
         -1,
         0,
         {},
         5000},
        {"wallet currency and cash refused",
         {25000, {}, 30000, 0},
         25000,
         {"commit_transaction", 0},
         "Could not take the cash from your wallet.",
         {},
         0},
        {"cash runs short in the middle of the chunks",
         {25000, {}, 30000, 0},
         25000,
         {"commit_transaction", 0},
         "Could not take the cash from your wallet.",
         {},
         1},
        {"a partial wallet move goes back, then cash pays",
         {3000, {}, 5000, 0},
         3000,
         {"put_withdraw_operation", 1},
         nullptr,
         Wallet::of(3000, 0, 0),
         -1,
         1000,
         {},
         2000},
        // The bank refuses: the wallet part goes back.
        {"bank placements refused",
         {1000, {5000, 0, 0, 0}, 0, 0},
         4000,
         {"withdraw_placements", 1},
         "BuckMe bank refused the withdrawal."},
        {"bank transaction not begun",
         {1000, {5000, 0, 0, 0}, 0, 0},
         4000,
         {"begin_transaction", 1},
         "BuckMe bank refused the withdrawal."},
        {"bank commit refused",
         {1000, {5000, 0, 0, 0}, 0, 0},
         4000,
         {"commit_transaction", 1},
         "BuckMe bank refused the withdrawal."},
        {"the second bank kind refused",
         {1000, {1000, 5000, 0, 0}, 0, 5000},
         6000,
         {"commit_transaction", 2},
         "BuckMe bank refused the withdrawal."},
        {"the bank moves less than asked",
         {1000, {5000, 0, 0, 0}, 0, 0},
         4000,
         {"put_withdraw_operation", 1},
         "BuckMe bank refused the withdrawal.",
         {},
         -1,
         1000},
        // Putting back the first bank kind is refused too: it goes into the wallet's cash.
        {"a put-back refused stays the boss's",
         {1000, {1000, 5000, 0, 0}, 0, 0},
         4000,
         {"withdraw_placements", 2},
         "BuckMe bank refused the withdrawal.",
         {},
         -1,
         0,
         {"deposit_placements", 0},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModState s;
        s.safe = c.setup.safe;
        game().set_unified_currency(player(), c.setup.unified_inventory);
        game().set_currency(player(), kUnified, c.setup.unified);
        for (usize i = 0; i < kOlder.size(); ++i)
            game().set_currency(player(), kOlder[i], c.setup.older[i]);
        game().set_item_count(player(), kCash, c.setup.cash);
        game().set_takes_left(c.takes_left);
        game().set_placement_size(c.placement_size);
        for (const FailAt& f : {c.fail, c.also})
            if (f.name)
                game().fail_one_call(f.name, f.skip);
        const i64 before = books(s);

        const RequestPayment paid = pay_request(s, c.cost);

        if (c.failure) {
            EXPECT_EQ(paid.failure, std::optional<std::string>(c.failure));
            EXPECT_EQ(books(s), before) << "nothing lost, nothing invented";
            EXPECT_EQ(s.safe, c.setup.safe);
        } else {
            ASSERT_TRUE(paid.ok()) << *paid.failure;
            EXPECT_EQ(paid.parts, c.parts);
            EXPECT_EQ(books(s), before - c.cost);
            EXPECT_EQ(s.safe, c.setup.safe - c.parts.stash);
        }
        if (c.cash_after >= 0) {
            EXPECT_EQ(game().item_count(player(), kCash), c.cash_after);
        }
        EXPECT_TRUE(game().unreleased().empty());
        for (const auto& call : game().calls_named("take_inventory_item"))
            EXPECT_LE(call.args.at(3), 10000u);
        game().clear_calls();
    }
}

TEST_F(RequestPay, TheBankPartComesFromTheOlderKindsOnly) {
    ModState s;
    game().set_currency(player(), kUnified, 1000);
    game().set_currency(player(), kOlder[0], 300);
    game().set_currency(player(), kOlder[2], 5000);
    ASSERT_TRUE(pay_request(s, 2000).ok());
    EXPECT_EQ(game().currency(player(), kUnified), 0);
    EXPECT_EQ(game().currency(player(), kOlder[0]), 0);
    EXPECT_EQ(game().currency(player(), kOlder[2]), 4300);
}

// The wallet's currency refused, so its cash paid; then the bank refused, and the wallet
// refuses that cash back: it goes into the Safe instead of vanishing.
TEST_F(RequestPay, CashTheWalletWillNotTakeBackGoesIntoTheSafe) {
    ModState s;
    game().set_currency(player(), kUnified, 25000);
    game().set_currency(player(), kOlder[0], 5000);
    game().set_item_count(player(), kCash, 30000);
    game().fail_one_call("commit_transaction", 0);
    game().fail_one_call("withdraw_placements", 1);
    game().set_fault("add_inventory_item", Fault::AnswerZero);
    const i64 before = books(s);

    EXPECT_EQ(pay_request(s, 28000).failure, std::optional<std::string>("BuckMe bank refused the withdrawal."));

    EXPECT_EQ(books(s), before);
    EXPECT_EQ(game().item_count(player(), kCash), 5000);
    EXPECT_EQ(s.safe, 25000u);
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(RequestPay, NotInTheWorldWithoutThePlayer) {
    ModState s;
    s.safe = 50000;
    game().set_player(nullptr);
    EXPECT_EQ(pay_request(s, 2000).failure, std::optional<std::string>("Not in the world."));
    EXPECT_EQ(s.safe, 50000u);
}

} // namespace
