// Money texts and the wallet summary.
#include <gtest/gtest.h>

#include <limits>

#include "vellmark/money/money_text.h"

namespace ormel {
namespace {

// Checks the exact text players see for amounts and for the wallet summary, then the arithmetic
// behind the total. Inputs sit on both sides of a comma boundary, such as 999 and 1,000, and reach
// the largest u64.
TEST(MoneyText, GroupsOfThreeFromTheRight) {
    const struct {
        u64 dollars;
        const char* text;
    } cases[] = {
        {0, "$0"},
        {999, "$999"},
        {1000, "$1,000"},
        {10000, "$10,000"},
        {100000, "$100,000"},
        {1234567, "$1,234,567"},
        {std::numeric_limits<u64>::max(), "$18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_money(c.dollars), c.text) << c.dollars;
}

// Places appear in the fixed order Wallet, BuckMe, Vault, joined by " + ", and an empty one leaves
// no stray separator; with all three empty the text is "$0".
TEST(MoneyText, SummaryNamesOnlyThePlacesThatHoldMoney) {
    const struct {
        u64 cash, bank, stash;
        const char* text;
    } cases[] = {
        {0, 0, 0, "$0"},
        {0, 2500, 0, "BuckMe $2,500"},
        {120, 0, 0, "Wallet $120"},
        {0, 0, 1250000, "Vault $1,250,000"},
        {5, 0, 7, "Wallet $5 + Vault $7"},
        {1000, 2000, 3000, "Wallet $1,000 + BuckMe $2,000 + Vault $3,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallet_summary_text(Wallet::of(c.cash, c.bank, c.stash)), c.text);
}

TEST(MoneyText, WalletTotalSaturatesAndItsDebugTextNamesEveryField) {
    const u64 max = std::numeric_limits<u64>::max();
    // Plain addition would wrap to 8 here.
    EXPECT_EQ(Wallet::of(max - 1, 5, 5).total, max);
    EXPECT_EQ(Wallet::of(1, 2, 3).total, 6u);
    EXPECT_EQ(format("{:?}", Wallet::of(1, 2, 3)), "Wallet { cash: 1, bank: 2, stash: 3, total: 6 }");
}

} // namespace
} // namespace ormel
