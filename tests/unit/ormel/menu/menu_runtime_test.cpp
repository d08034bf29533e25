// Menus in the tick: the hotkey opens and closes its menu, keys reach the page and
// events the provider, other actions are dropped while a menu is open, and the
// game's controls stay held back until 350 ms after the menu's keys are let go.
#include <gtest/gtest.h>

#include "tests/unit/ormel/menu/menu_fixture.h"
#include "ormel/menu/text_prompt.h"

namespace {

using namespace menu_test;

class MenuRuntime : public MenuFixture {};

TEST_F(MenuRuntime, HotkeyOpensKeysActAndBackCloses) {
    RecordingMenu& menu = add_menu({KeyBinding{0, 0, 0, kF5}});
    EXPECT_FALSE(state->context.menu_open);
    tap(kVkF5);
    ASSERT_TRUE(host().open());
    EXPECT_TRUE(state->context.menu_open) << "the mod's own pad reading leaves the menu alone meanwhile";
    tap(kVkDown);
    // Down has to come first, since row 0 is a plain action and only row 1 opens a page.
    tap(kVkEnter); // row 1 is a submenu: the provider pushes its page
    ASSERT_EQ(host().stack.size(), 2u);
    tap(kVkEscape);
    tap(kVkEscape);
    EXPECT_FALSE(host().open());
    EXPECT_FALSE(state->context.menu_open);
    // The first Escape only takes the Sub page off and adds no call. The second empties the stack,
    // which sends Closed to the provider and then calls `on_close`.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open", "Select(1, 1)", "Closed", "on_close"}));
    EXPECT_GT(menu.frames, 0);
    auto m = messages();
    ASSERT_FALSE(m.empty());
    // Searching backwards from position 0 tests for a prefix. The pad sources named after it are
    // left unchecked.
    EXPECT_EQ(m[0].rfind("menu opened; pad sources: ", 0), 0u) << m[0];
    // The rest must match exactly, order included. A page is logged when it comes to the top, so
    // Crew appears again after Back, while moving the selection logs just the key.
    EXPECT_EQ(
        std::vector<std::string>(m.begin() + 1, m.end()),
        (std::vector<std::string>{"menu: movie loaded", "menu: on screen", "menu: shown",
                                  "menu: page \"Crew\" [en]: row 0 | row 1 | row 2", "menu: Down", "menu: Select",
                                  "menu: page \"Sub\" [en]: deep", "menu: Back",
                                  "menu: page \"Crew\" [en]: row 0 | row 1 | row 2", "menu: Back", "menu: closed"}));
}

TEST_F(MenuRuntime, OwnHotkeyClosesAndOtherActionsAreDropped) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    add_action("go", {KeyBinding{0, 0, 0, kF6}});
    // This action is also the one `state->phone_toggle` refers to, so it is checked along with a
    // plain action.
    state->phone_toggle = add_action("phone_toggle", {KeyBinding{0, 0, 0, key::O}}); // O
    tap(kVkF5);
    ASSERT_TRUE(host().open());
    tap(kVkF6);
    tap(0x4F);
    queue_pending_action("go"); // from another mod: dropped too
    frame();
    EXPECT_TRUE(ran.empty());
    tap(kVkF5);
    EXPECT_FALSE(host().open());
    // Closing by hotkey ends in the same two calls as Back on the last page.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open", "Closed", "on_close"}));
    tap(kVkF6); // the menu is gone: the action runs again
    // A single run: the F6 press and the queued "go" from while the menu was open were thrown
    // away, not kept for later.
    EXPECT_EQ(ran, (std::vector<std::string>{"go"}));
}

TEST_F(MenuRuntime, HotkeyLetterTypedIntoSearchStaysText) {
    MenuPage search = crew_page();
    // An empty text, unlike no text at all, makes the page accept typed characters.
    search.search = "";
    add_menu({KeyBinding{0, 0, 0, kM}}, search);
    tap(kVkM); // opens
    ASSERT_TRUE(host().open());
    tap(kVkM); // types
    ASSERT_TRUE(host().open());
    // One "m" for two presses of M: the one that opened the menu wasn't typed into it.
    EXPECT_EQ(host().stack[0].search, "m");
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open", "Search(m)"}));
    // Shift+M is typing as well; Ctrl+M is not and closes the menu.
    state->actions[0].bindings.push_back(KeyBinding{1, 0, 0, kM});
    key(0x10, true);
    tap(kVkM);
    key(0x10, false);
    // Shift reached the character mapping, and the press was typed although M is also the menu's
    // hotkey.
    EXPECT_EQ(host().stack[0].search, "mM");
    key(0x11, true);
    tap(kVkM);
    key(0x11, false);
    EXPECT_FALSE(host().open());
}

TEST_F(MenuRuntime, ControlsStayHeldUntilKeysAreLetGo) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    frame();
    EXPECT_FALSE(controls_held);
    tap(kVkF5);
    ASSERT_TRUE(host().open());
    EXPECT_TRUE(controls_held);
    // Escape closes the menu and is held for a second: the game's controls stay held
    // back until 350 ms after it is let go.
    key(kVkEscape, true);
    frame();
    ASSERT_FALSE(host().open());
    // 60 frames of 16 ms are 960 ms, far beyond the 350 ms hold. If the hold ran from the closing
    // and not from the release, this loop would fail.
    for (int i = 0; i < 60; ++i) {
        frame();
        ASSERT_TRUE(controls_held) << i;
    }
    key(kVkEscape, false);
    // The clock still stands at the last frame that saw Escape down, and the hold is counted from
    // there.
    const u64 released = now;
    // Only frames that end before the limit are checked: the last is at 336 ms, since the next
    // would be at 352.
    while (now + 16 < released + kMenuHoldMs) {
        frame();
        ASSERT_TRUE(controls_held) << now - released;
    }
    frame(16);
    frame(16);
    EXPECT_FALSE(controls_held);
    // The end of the hold was last moved by the final frame with the key down. The frames after
    // the release left it alone.
    EXPECT_EQ(host().open_until, released + kMenuHoldMs);
}

TEST_F(MenuRuntime, PadMovesSelectsAndGoesBack) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    tap(kVkF5);
    ASSERT_TRUE(host().open());
    // The long last frame takes the pad past the 120 ms in which the same key counts as one press
    // read twice. Without it the second of two B taps in a row could be dropped.
    auto pad_tap = [&](u16 button) {
        pad(button);
        frame();
        pad(0);
        frame();
        frame(130);
    };
    pad_tap(0x0002); // D-pad down
    EXPECT_EQ(host().stack[0].selected, 1u);
    pad_tap(0x1000); // A on the submenu row
    ASSERT_EQ(host().stack.size(), 2u);
    pad_tap(0x2000); // B
    pad_tap(0x2000);
    EXPECT_FALSE(host().open());
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open", "Select(1, 1)", "Closed", "on_close"}));
}

TEST_F(MenuRuntime, OpenFailuresAndTheUnshowableMenu) {
    RecordingMenu& menu = add_menu({KeyBinding{0, 0, 0, kF5}});
    // The provider refuses to open, so the menu stays closed and its reason ends up in the log
    // line.
    menu.fail_open = true;
    tap(kVkF5);
    EXPECT_FALSE(host().open());
    menu.fail_open = false;
    // Set by hand here; the runtime sets it when the menu's scene can't be made.
    host().unshowable = true;
    tap(kVkF5);
    EXPECT_FALSE(host().open());
    // One "open" for two presses: an unshowable menu is turned away before its provider is asked.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"menu: can't open: the game refused: no crew yet",
                                                    "menu: not opened, it can't be shown (see the earlier `menu:` "
                                                    "line)"}));
}

TEST_F(MenuRuntime, OneMenuAtATimeAndTheOpenRequest) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    add_menu({KeyBinding{0, 0, 0, kF6}});
    tap(kVkF6);
    ASSERT_TRUE(host(1).open());
    tap(kVkF5); // another menu is open: nothing
    EXPECT_FALSE(host(0).open());
    tap(kVkF6);
    EXPECT_FALSE(host(1).open());
    // The request names no menu and opens host 0, the first one added. It is cleared once taken,
    // so it opens the menu a single time.
    state->context.borrow()->open_menu_request = true;
    frame();
    EXPECT_TRUE(host(0).open());
    EXPECT_FALSE(state->context.borrow()->open_menu_request);
}

TEST_F(MenuRuntime, KeysHeldWhenTheMenuOpensDoNotAct) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    // Enter and the D-pad are already down before the menu opens.
    key(kVkEnter, true);
    pad(0x0002);
    frame();
    state->context.borrow()->open_menu_request = true;
    // 40 frames are 640 ms, long enough for a held Down to repeat, so a selection still at row 0
    // shows that neither the press nor its repeats counted.
    for (int i = 0; i < 40; ++i)
        frame();
    ASSERT_TRUE(host().open());
    EXPECT_EQ(host().stack[0].selected, 0u);
    key(kVkEnter, false);
    pad(0);
    frame();
    // Lets the 120 ms pass in which a new Enter would be taken for the old one read again.
    frame(130);
    tap(kVkEnter);
    // Row 0 and a single Select: only the Enter pressed after the release acted.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open", "Select(1, 0)"}));
}

TEST_F(MenuRuntime, UnloadEmptiesWithoutClosedEvents) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    tap(kVkF5);
    ASSERT_TRUE(host().open());
    // Unloading empties the stack directly, so the provider gets neither Closed nor `on_close`,
    // unlike when the player closes the menu.
    unload_menus(*state, now);
    EXPECT_FALSE(host().open());
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open"}));
}

class TextPrompt : public MenuFixture {
protected:
    // Only files the request; the prompt is shown, or refused, in the next frame. The prefix keeps
    // an accepted empty text, "text ", apart from a cancelled prompt, "none".
    void ask(std::string title, std::string initial) {
        CallCtx ctx{state->context, now};
        Status r = request_text_prompt(ctx, TextPromptRequest{std::move(title), std::move(initial),
                                                              [this](const CallCtx&, std::optional<std::string> t) {
                                                                  answers.push_back(t ? "text " + *t : "none");
                                                                  return Status();
                                                              }});
        ASSERT_TRUE(r.is_ok());
    }
    std::vector<std::string> answers;
};

TEST_F(TextPrompt, ShowsTheFirstFortyCharactersAndEnterAnswersThem) {
    ask("Name", std::string(50, 'n'));
    frame();
    ASSERT_FALSE(state->menu_hosts.empty()); // host 0 made on demand
    ASSERT_TRUE(host().open());
    const MenuPage& page = host().stack[0];
    EXPECT_EQ(page.page_id, kTextPromptPageId);
    // The initial text is cut to 40 characters, the same limit that typing into a search has.
    EXPECT_EQ(page.search, std::string(40, 'n'));
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].label, "OK");
    EXPECT_EQ(page.items[0].value, std::string(40, 'n'));
    EXPECT_EQ(page.items[1].description, "Escape cancels");
    EXPECT_TRUE(state->context.borrow()->text_prompt_open);
    // The text is already full, so a character typed now would be ignored. Backspace makes room
    // for the "a".
    tap(0x08); // Backspace
    tap(0x41); // a
    // The OK row's value follows the text with each edit, so the row shows what Enter will answer.
    EXPECT_EQ(host().stack[0].items[0].value, std::string(39, 'n') + "a");
    tap(kVkEnter);
    EXPECT_FALSE(host().open());
    EXPECT_EQ(answers, (std::vector<std::string>{"text " + std::string(39, 'n') + "a"}));
    EXPECT_FALSE(state->context.borrow()->text_prompt_open);
}

TEST_F(TextPrompt, EscapeCancelsAndAnOpenMenuRefuses) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    ask("Name", "x");
    frame();
    tap(kVkEscape);
    EXPECT_EQ(answers, (std::vector<std::string>{"none"}));
    EXPECT_TRUE(heard.calls.empty()); // the prompt's events are the framework's
    tap(kVkF5);
    ask("Later", "y");
    frame();
    // A refused prompt still answers, with no text, so the caller isn't left waiting.
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "none"}));
    EXPECT_EQ(messages().back(), "text prompt `Later`: not shown, the mod's menu is open");
    // Closes the mod's menu, so that the next refusal can only come from `unshowable`.
    tap(kVkF5);
    host().unshowable = true;
    ask("Never", "z");
    frame();
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(messages().back(), "text prompt `Never`: not shown, the menu can't be shown");
}

TEST_F(TextPrompt, OnlyOneRequestWaitsAndUnloadDropsAShownPrompt) {
    ask("First", "");
    CallCtx ctx{state->context, now};
    // No frame has run yet, so "First" is still waiting and the second request fails at once,
    // through the returned status and not through its callback.
    Status again = request_text_prompt(ctx, TextPromptRequest{"Second", "", {}});
    EXPECT_TRUE(again.is_error());
    frame();
    ASSERT_TRUE(host().open());
    EXPECT_EQ(host().stack[0].title, "First");
    unload_menus(*state, now);
    // Unloading drops the callback without calling it, so not even "none" arrives. The open flag
    // is still cleared.
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(state->context.borrow()->text_prompt_open);
}

} // namespace
