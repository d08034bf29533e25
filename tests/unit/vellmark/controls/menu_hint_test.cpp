// The one-time menu hint: its text by prompt style, pad chord and menu key, and the task
// that shows it once, tries again while the game takes no notification, and marks it
// shown in the store.
#include <gtest/gtest.h>

#include "tests/unit/vellmark/mod_world.h"
#include "ormel/store.h"
#include "vellmark/controls/controls.h"
#include "vellmark/controls/menu_hint.h"

namespace {

using namespace ormel;

TEST(MenuHint, TheTextNamesTheChordInTheStyleAndTheKey) {
    struct Row {
        u8 style, chord;
        std::optional<std::string> key;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, "F7", "Vellmark: press F7 to open the Crew menu."},
        {0, 3, std::nullopt,
         "Vellmark: no key opens the Crew menu yet. Bind one in the Ormel launcher's Key Bindings tab."},
        {2, 0, std::nullopt, "Vellmark: press LB + D-pad Up to open the Crew menu."},
        {2, 1, "F7", "Vellmark: press RB + D-pad Up (or F7) to open the Crew menu."},
        {1, 2, std::nullopt, "Vellmark: press L1 + R1 (hold) to open the Crew menu."},
        {1, 0, "unbound", "Vellmark: press L1 + D-pad Up (or unbound) to open the Crew menu."},
        {1, 3, std::nullopt, "Vellmark: press Create + D-pad Down to open the Crew menu."},
        {2, 3, "M", "Vellmark: press View + D-pad Down (or M) to open the Crew menu."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(menu_hint_text(row.style, row.chord, row.key), row.text) << int(row.style) << " " << int(row.chord);
}

class MenuHintTaskTest : public ModWorld {
protected:
    TimerAnswer run(MenuHintTask& task) {
        advance(1000);
        return menu_hint_task(task, CallCtx{*context_, now_ms()}, now_ms());
    }
    std::optional<i64> shown() { return store_get_i64(*context_, "ostrel.menu_hint_shown"); }
};

TEST_F(MenuHintTaskTest, ShownOnceAndMarkedInTheStore) {
    advance(3 * 3600 * 1000); // hours after boot
    MenuHintTask task{std::nullopt, std::string("F7"), *state_, 8000};
    EXPECT_FALSE(run(task).again);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Vellmark: press F7 to open the Crew menu."}));
    EXPECT_EQ(shown(), std::optional<i64>(1));
}

TEST_F(MenuHintTaskTest, NoWayToOpenTheMenuLeavesTheHintDue) {
    state_->cell().borrow()->pad_menu_chord = 3;
    MenuHintTask task{std::nullopt, std::nullopt, *state_, 8000};
    EXPECT_FALSE(run(task).again);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(MenuHintTaskTest, AGameWithoutNotificationsIsTriedWithinTheWindowOnly) {
    advance(3 * 3600 * 1000);
    game().set_feed(false);
    MenuHintTask task{std::nullopt, std::string("F7"), *state_, 3000};
    const u64 first = now_ms() + 1000;
    for (u64 at = first; at < first + 3000; at += 1000) {
        TimerAnswer a = run(task);
        ASSERT_TRUE(a.again);
        EXPECT_EQ(a.due, at + 500);
    }
    EXPECT_FALSE(run(task).again); // 3000 ms after the first try
    EXPECT_EQ(shown(), std::nullopt);
    std::vector<std::string> log = log_messages(host());
    EXPECT_EQ(std::count(log.begin(), log.end(), "vellmark: menu hint not shown: the game took no notification"), 1);

    // A game ready in time shows it on the retry.
    game().set_feed(true);
    MenuHintTask again{std::nullopt, std::string("F7"), *state_, 3000};
    game().set_feed(false);
    ASSERT_TRUE(run(again).again);
    game().set_feed(true);
    EXPECT_FALSE(run(again).again);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_EQ(shown(), std::optional<i64>(1));
}

} // namespace
