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
    using S = PromptStyle;
    using C = PadChord;
    struct Row {
        PromptStyle style;
        PadChord chord;
        // The key goes into the text as given, so "unbound" comes out as "(or unbound)"; nullopt
        // leaves the key part out.
        std::optional<std::string> key;
        const char* text;
    };
    // The Keyboard style names the key alone, even with a chord set as in the first row. A pad
    // style with the chord Off still names View or Create + D-pad Down, so a missing key changes
    // nothing there.
    const Row rows[] = {
        {S::Keyboard, C::LbUp, "F7", "Vellmark: press F7 to open the Crew menu."},
        {S::Keyboard, C::Off, std::nullopt,
         "Vellmark: no key opens the Crew menu yet. Bind one in the Ormel launcher's Key Bindings tab."},
        {S::Xbox, C::LbUp, std::nullopt, "Vellmark: press LB + D-pad Up to open the Crew menu."},
        {S::Xbox, C::RbUp, "F7", "Vellmark: press RB + D-pad Up (or F7) to open the Crew menu."},
        {S::PlayStation, C::LbRb, std::nullopt, "Vellmark: press L1 + R1 (hold) to open the Crew menu."},
        {S::PlayStation, C::LbUp, "unbound", "Vellmark: press L1 + D-pad Up (or unbound) to open the Crew menu."},
        {S::PlayStation, C::Off, std::nullopt, "Vellmark: press Create + D-pad Down to open the Crew menu."},
        {S::Xbox, C::Off, "M", "Vellmark: press View + D-pad Down (or M) to open the Crew menu."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(menu_hint_text(row.style, row.chord, row.key), row.text)
            << display_prompt_style(row.style) << " " << display_pad_chord(row.chord);
}

class MenuHintTaskTest : public ModWorld {
protected:
    // The clock moves on by 1000 ms before the task is called, so the n-th run of a test comes n
    // seconds after its setup.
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
    // With neither chord nor key the player still gets one notification and the task ends, but the
    // store stays unmarked, so the hint is not used up.
    state_->cell().borrow()->pad_menu_chord = PadChord::Off;
    MenuHintTask task{std::nullopt, std::nullopt, *state_, 8000};
    EXPECT_FALSE(run(task).again);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(MenuHintTaskTest, AGameWithoutNotificationsIsTriedWithinTheWindowOnly) {
    // This puts 10,800,000 ms on the clock before the first try. A 3000 ms window counted from
    // boot would be long over, so the retries below hold only if it starts at the first run.
    advance(3 * 3600 * 1000);
    game().set_feed(false);
    MenuHintTask task{std::nullopt, std::string("F7"), *state_, 3000};
    const u64 first = now_ms() + 1000;
    // Here `at` is the clock that run() will have reached. The tries fall 0, 1000 and 2000 ms into
    // the window, and each asks to be called again 500 ms later.
    for (u64 at = first; at < first + 3000; at += 1000) {
        TimerAnswer a = run(task);
        ASSERT_TRUE(a.again);
        EXPECT_EQ(a.due, at + 500);
    }
    EXPECT_FALSE(run(task).again); // 3000 ms after the first try
    EXPECT_EQ(shown(), std::nullopt);
    std::vector<std::string> log = log_messages(host());
    // Four tries have failed by now, yet the line stands in the log once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "vellmark: menu hint not shown: the game took no notification"), 1);

    // A game ready in time shows it on the retry.
    game().set_feed(true);
    // A new task brings a new window, since that of the first one is used up.
    MenuHintTask again{std::nullopt, std::string("F7"), *state_, 3000};
    game().set_feed(false);
    ASSERT_TRUE(run(again).again);
    game().set_feed(true);
    EXPECT_FALSE(run(again).again);
    // The count covers the whole test, so none of the failed tries left a notification behind.
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_EQ(shown(), std::optional<i64>(1));
}

} // namespace
