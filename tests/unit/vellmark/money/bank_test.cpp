// The bank on the stand-in game's inventory transactions: balances, deposits with
// their limit and the older currency kinds, withdrawals, every refusal, and who the
// player is.
#include <limits>

#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/game_build/bank.h"
#include "vellmark/money/bank.h"

namespace {

using namespace ormel;
using standin::Fault;
namespace gb = ormel::game_build;

constexpr u32 kUnified = gb::kUnifiedCurrency;
// The order counts: a deposit tries index 0 first, and the tests rely on that when they switch
// slots off by index.
constexpr auto kOlder = gb::kOlderCurrencies;

class Bank : public GamePlayWorld {
protected:
    void SetUp() override {
        GamePlayWorld::SetUp();
        // PlayerIdentityAndCharacter puts these two models on the player to get the names Jason
        // and Lucia.
        game().add_model({gb::kJasonModel, standin::ModelKind::Ped});
        game().add_model({gb::kLuciaModel, standin::ModelKind::Ped});
    }
    // Throws when the player or the inventory is gone, because `value()` is called on an empty
    // optional; tests that remove either one call `player_identity_and_inventory()` directly.
    u64 inventory() { return player_identity_and_inventory().value().inventory; }
    i64 held(u32 kind) { return game().currency(player(), kind); }
    // Checked after refusals as well as successes, since a call can answer the right error and
    // still keep something it should have released.
    void expect_books_balance() { EXPECT_TRUE(game().unreleased().empty()); }
    // Matches only at the start of a message and counts everything logged so far in the test, so a
    // later check that expects the same number shows that nothing new was logged.
    size_t logged(std::string_view start) {
        size_t n = 0;
        for (const std::string& m : log_messages(host()))
            n += m.rfind(start, 0) == 0;
        return n;
    }
};

// With 100 in each older kind the sum is 400, so there are four of them, and the 900 in the
// unified kind stays out until the flag is set.
TEST_F(Bank, BalanceIsTheUnifiedCurrencyOrTheOlderKindsSummed) {
    game().set_currency(player(), kUnified, 900);
    for (u32 k : kOlder)
        game().set_currency(player(), k, 100);
    EXPECT_EQ(bank_balance(inventory()), 400);
    game().set_unified_currency(player(), true);
    EXPECT_EQ(bank_balance(inventory()), 900);

    game().set_unified_currency(player(), false);
    // The other three kinds add 300 to a value only 50 below the maximum, so the sum must stop at
    // the maximum instead of wrapping to a negative balance.
    game().set_currency(player(), kOlder[0], std::numeric_limits<i64>::max() - 50);
    EXPECT_EQ(bank_balance(inventory()), std::numeric_limits<i64>::max());
    // At the other end there is nothing to clamp: the lowest value plus 300 fits and must come out
    // exactly.
    game().set_currency(player(), kOlder[0], std::numeric_limits<i64>::min());
    EXPECT_EQ(bank_balance(inventory()), std::numeric_limits<i64>::min() + 300);

    // Neither zero nor a very low address is accepted as an inventory; the balance is then 0
    // rather than a crash.
    EXPECT_EQ(bank_balance(0), 0);
    EXPECT_EQ(bank_balance(0xFFF8), 0);
}

// One deposit moves at most 100,000, so asking for 250,000 succeeds with `moved` at 100,000.
// Callers must therefore subtract `moved`, not the amount they asked for.
TEST_F(Bank, DepositLimits) {
    game().set_unified_currency(player(), true);
    const struct {
        i64 amount;
        i64 moved;
        u32 code;
    } cases[] = {{0, 0, 9}, {-5, 0, 9}, {1, 1, 0}, {500, 500, 0}, {100000, 100000, 0}, {250000, 100000, 0}};
    // Currency is not reset between cases, so the running total goes 0, 0, 1, 501, 100,501 and
    // 200,501; a refused amount has to leave it unchanged.
    i64 total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const BankResult r = bank_deposit(inventory(), c.amount);
        if (c.code) {
            EXPECT_EQ(r.error, (BankError{9, "amount must be > 0"}));
        } else {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(r.moved, c.moved);
        }
        total += c.moved;
        EXPECT_EQ(held(kUnified), total);
    }
    expect_books_balance();
}

// The placement size caps what one placement holds, so 60,000 becomes two placements at 30,000,
// six at 10,000 and 8,572 at 7. Each placement needs its own add operation, and a list that
// outgrew its inline room has a block that must be released exactly once.
TEST_F(Bank, DepositSplitIntoManyPlacementsMovesTheWholeAmountAndFreesTheList) {
    game().set_unified_currency(player(), true);
    for (i64 size : {30000, 10000, 7}) {
        SCOPED_TRACE(size);
        game().set_currency(player(), kUnified, 0);
        game().set_placement_size(size);
        // Call counts below are per size, so the calls of the previous pass have to go first.
        game().clear_calls();
        const BankResult r = bank_deposit(inventory(), 60000);
        if (size == 7) {
            // More placements than the game ever makes: nothing is put in.
            EXPECT_EQ(r.error, (BankError{10, "slot refused currency deposit"}));
            EXPECT_EQ(held(kUnified), 0);
        } else {
            EXPECT_EQ(r.moved, 60000);
            EXPECT_EQ(held(kUnified), 60000);
            EXPECT_EQ(game().calls_named("put_add_operation").size(), static_cast<size_t>(60000 / size));
            // Six placements outgrow the list's inline room of four; two do not.
            EXPECT_EQ(game().calls_named("release_vehicle_record_block").size(), size == 10000 ? 1u : 0u);
        }
        expect_books_balance();
    }
}

// Two placements of 250 fit inline, yet the count claims more than four. Following such a count
// would read past the inline entries, so the deposit must stop before its first add operation.
TEST_F(Bank, AListCountingMoreThanItsInlineRoomHoldsIsGarbage) {
    game().set_unified_currency(player(), true);
    game().set_placement_size(250); // two placements, kept inline
    game().set_placement_count_overstated(4);
    const BankResult r = bank_deposit(inventory(), 500);
    EXPECT_EQ(r.error, (BankError{10, "slot refused currency deposit"}));
    EXPECT_TRUE(game().calls_named("put_add_operation").empty());
    EXPECT_EQ(held(kUnified), 0);
    expect_books_balance();
}

// With the first kind's slot missing, the deposit logs the failure, moves on to the second kind
// and logs where the money ended up.
TEST_F(Bank, DepositFallsThroughTheOlderKindsInOrder) {
    game().set_currency_slot(kOlder[0], false);
    const BankResult r = bank_deposit(inventory(), 500);
    EXPECT_EQ(r.moved, 500);
    EXPECT_EQ(held(kOlder[1]), 500);
    EXPECT_EQ(logged("vellmark bank: add_currency_to_slot FAILED (slot not found)"), 1u);
    EXPECT_EQ(logged("vellmark bank: bank deposit went to slot 0x060676cb (+500)"), 1u);

    // The first kind taking it says nothing more.
    game().set_currency_slot(kOlder[0], true);
    EXPECT_EQ(bank_deposit(inventory(), 20).moved, 20);
    EXPECT_EQ(held(kOlder[0]), 20);
    EXPECT_EQ(logged("vellmark bank: bank deposit went"), 1u);

    // No slot anywhere: the last error; the unified kind is not tried without its flag.
    for (u32 k : kOlder)
        game().set_currency_slot(k, false);
    EXPECT_EQ(bank_deposit(inventory(), 20).error, (BankError{8, ""}));
    // The 500 in the second kind and the 20 in the first still count, although their slots are now
    // switched off: the balance does not depend on a deposit being possible.
    EXPECT_EQ(bank_balance(inventory()), 520);
    expect_books_balance();
}

// Each row makes one game function answer zero and names the error that step must give. Later
// steps have more to undo: a failed commit comes after the transaction was begun and its
// operations were put in, yet the player must still hold 1,000 and nothing may stay unreleased.
TEST_F(Bank, EveryRefusalChangesNothingAndGivesEverythingBack) {
    game().set_unified_currency(player(), true);
    game().set_currency(player(), kUnified, 1000);
    const struct {
        const char* fault;
        bool deposit;
        BankError error;
    } cases[] = {
        {"begin_transaction", true, {10, "failed to begin inventory transaction"}},
        {"deposit_placements", true, {10, "slot refused currency deposit"}},
        {"put_add_operation", true, {10, "slot refused currency deposit"}},
        {"commit_transaction", true, {10, "slot refused currency deposit"}},
        {"currency_slot", true, {8, ""}},
        {"begin_transaction", false, {10, "failed to begin withdraw transaction"}},
        {"withdraw_placements", false, {10, "no currency found in slot to withdraw"}},
        {"put_withdraw_operation", false, {10, "slot refused currency withdrawal"}},
        {"commit_transaction", false, {10, "slot refused currency withdrawal"}},
        {"currency_slot", false, {8, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.deposit ? " deposit" : " withdraw"));
        game().set_placement_size(c.deposit ? 0 : 100); // withdrawals through an outgrown list
        game().set_fault(c.fault, Fault::AnswerZero);
        const BankResult r = c.deposit ? bank_deposit(inventory(), 500)
                                       : remove_currency_from_slot(inventory(), kUnified, 500);
        // Cleared before the checks so that the fault cannot reach them or the next row.
        game().set_fault(c.fault, Fault::None);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(held(kUnified), 1000);
        expect_books_balance();
    }
}

// Five placements of 100 no longer sit inline, so the log line has to read count and first amount
// from the outgrown list. That works only while the list is still alive, which means logging
// before it is released.
TEST_F(Bank, ARefusedCommitNamesThePlacementsOfAnOutgrownList) {
    game().set_unified_currency(player(), true);
    game().set_currency(player(), kUnified, 1000);
    game().set_placement_size(100); // five placements: past the list's inline room
    game().set_fault("commit_transaction", Fault::AnswerZero);
    EXPECT_FALSE(bank_deposit(inventory(), 500).ok());
    EXPECT_FALSE(remove_currency_from_slot(inventory(), kUnified, 500).ok());
    game().set_fault("commit_transaction", Fault::None);
    std::vector<std::string> refused;
    for (const std::string& m : log_messages(host()))
        if (m.find(" REFUSED inv=") != std::string::npos)
            refused.push_back(m);
    // One line from the deposit and one from the withdrawal; without this check the loops below
    // would pass on an empty list.
    ASSERT_EQ(refused.size(), 2u);
    for (const std::string& m : refused)
        EXPECT_NE(m.find(" count=5 "), std::string::npos) << m;
    for (const std::string& m : refused)
        EXPECT_NE(m.find(" first=100 added=5"), std::string::npos) << m;
    expect_books_balance();
}

// Unlike a deposit, a withdrawal can succeed with less than was asked: 700 gives 500, then a
// request for 5,000 gives the remaining 200. Only when nothing at all is held does it become an
// error.
TEST_F(Bank, WithdrawTakesWhatThePlacementsHold) {
    game().set_currency(player(), kOlder[2], 700);
    game().set_placement_size(100);
    BankResult r = remove_currency_from_slot(inventory(), kOlder[2], 500);
    EXPECT_EQ(r.moved, 500);
    EXPECT_EQ(held(kOlder[2]), 200);
    // More than held: the game places what there is.
    r = remove_currency_from_slot(inventory(), kOlder[2], 5000);
    EXPECT_EQ(r.moved, 200);
    EXPECT_EQ(held(kOlder[2]), 0);
    r = remove_currency_from_slot(inventory(), kOlder[2], 5);
    EXPECT_EQ(r.error, (BankError{10, "no currency found in slot to withdraw"}));
    EXPECT_EQ(remove_currency_from_slot(inventory(), kOlder[2], 0).error, (BankError{9, "amount must be > 0"}));
    EXPECT_EQ(remove_currency_from_slot(0, kOlder[2], 5).error, (BankError{7, ""}));
    EXPECT_EQ(add_currency_to_slot(0, kOlder[2], 5).error, (BankError{7, ""}));
    expect_books_balance();
}

// A session moves money thousands of times: the game gives each ended transaction's
// records back, so the heap stays the size of the few in flight and the quarantine.
TEST_F(Bank, EndedTransactionsGiveTheirRecordsBack) {
    game().set_unified_currency(player(), true);
    game().set_placement_size(100);
    // A failed ASSERT leaves only this lambda, not the test, so the loops below carry on with
    // further rounds.
    auto round = [&] {
        ASSERT_TRUE(bank_deposit(inventory(), 300).ok());
        ASSERT_TRUE(remove_currency_from_slot(inventory(), kUnified, 300).ok());
    };
    // Warm-up: the heap may grow until released records start being reused, so its size is taken
    // only after these rounds.
    for (int i = 0; i < 400; ++i)
        round();
    const u64 settled = game().heap_used();
    for (int i = 0; i < 4000; ++i)
        round();
    // Equality is deliberate, as even one small record kept per round would show up 4,000 times
    // here.
    EXPECT_EQ(game().heap_used(), settled);
    EXPECT_EQ(held(kUnified), 0);
    expect_books_balance();
}

// Index 2 and the name "Player" are the fallback for a model that is neither character, including
// model 0. The index falls back the same way when there is no player, whereas the identity is then
// empty.
TEST_F(Bank, PlayerIdentityAndCharacter) {
    const struct {
        u64 model;
        const char* name;
        u32 index;
    } cases[] = {
        {gb::kJasonModel, "Jason", 0}, {gb::kLuciaModel, "Lucia", 1}, {kPedModel, "Player", 2}, {0, "Player", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game().set_model(player(), c.model);
        const auto who = player_identity_and_inventory();
        ASSERT_TRUE(who.has_value());
        EXPECT_EQ(who->name, c.name);
        EXPECT_NE(who->inventory, 0u);
        EXPECT_EQ(player_character_index(), c.index);
    }
    game().set_inventory(player(), false);
    EXPECT_FALSE(player_identity_and_inventory().has_value());
    game().set_inventory(player(), true);
    game().set_player(nullptr);
    EXPECT_FALSE(player_identity_and_inventory().has_value());
    EXPECT_EQ(player_character_index(), 2u);
}

TEST_F(Bank, InventorySlotsOfTheCurrencyComponent) {
    const auto slots = list_inventory_slots();
    ASSERT_EQ(slots.size(), 5u);
    for (const auto& [id, slot] : slots)
        EXPECT_NE(slot, 0u) << id;
    // A count of 0 or 257 is taken as unusable, and the answer is an empty list rather than a
    // shortened one.
    for (std::uint16_t count : {0, 257}) {
        game().set_currency_slot_count(count);
        EXPECT_TRUE(list_inventory_slots().empty()) << count;
    }
    game().set_item_table(false);
    EXPECT_TRUE(list_inventory_slots().empty());
}

} // namespace
