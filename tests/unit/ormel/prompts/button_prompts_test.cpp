// Button prompts in the runtime: pushing and withdrawing, the hotkeys and pad
// buttons of prompt actions, the holds on the game's controls, the prompt bar in
// the game's help-text box, and unload; on the shared table of a bus and on a mod's
// own table.
#include <cstring>

#include "tests/unit/ormel-rt/pad/pad_fixture.h"
#include "ormel-rt/bus/words.h"
#include "ormel-rt/fatal.h"
#include "ormel/dispatch.h"
#include "ormel/menu/text_prompt_request.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/entry_points.h"
#include "ormel/unload.h"

namespace {

using namespace ormel;
using Text = standin::ScreenText;

constexpr u64 kStart = 3'600'000; // an hour after boot
constexpr u8 kVkSpace = 0x20;
constexpr u8 kVkK = 0x4B;
constexpr u8 kVkF5 = 0x74;
constexpr u32 kSprint = 0x8AAA0AD4;
constexpr u32 kJump = 0xE2EEB5C2;
constexpr u32 kMySlot = 2; // owner number 3

class ButtonPrompts : public PadFixture {
protected:
    void SetUp() override {
        PadFixture::SetUp();
        pads = &xinput();
        state = std::make_unique<RuntimeState>(std::string("ormel-test"));
        state->home_thread = 1;
        // Pull over on Space and pad X, answering on K and pad Y, and an ordinary action.
        add_prompt("ostrel_stop", 6, key::Space, 56, {kSprint, kJump});
        add_prompt("ostrel_chat", 7, key::K, 55, {});
        add_action("scan", {KeyBinding{0, 0, 0, key::F5}});
    }
    void TearDown() override {
        state.reset();
        PadFixture::TearDown();
    }

    void add_action(std::string name, std::vector<KeyBinding> bindings) {
        ActionHandler handler = [this, name](const CallCtx&) -> Status {
            ran.push_back(name);
            return Status();
        };
        state->actions.push_back(ActionState{name, bindings, std::move(handler), bindings, false, std::nullopt});
    }
    void add_prompt(std::string name, u8 pad_input, u8 key, u8 priority, std::vector<u32> controls) {
        add_action(name, {KeyBinding{0, 0, 0, key}});
        state->prompt_defs.push_back(PromptActionDef{name, std::move(controls), pad_input, key, priority});
    }
    void start() { build_prompt_records(*state); }

    // This mod on a bus block as mod slot `slot`, next to mods of other names.
    bus::Block& on_bus(u32 slot = kMySlot) {
        bus::Block& b = bus();
        state->context.borrow()->bus = BusAttachment{BusState::Attached, slot, &b, 0};
        name_slot(slot, "ormel-test");
        return b;
    }
    void name_slot(u32 slot, std::string_view name) {
        bus::ModSlot& m = bus().mods[slot];
        std::memset(m.name, 0, sizeof m.name);
        std::memcpy(m.name, name.data(), name.size());
        m.generation = 1;
        m.last_seen = now;
    }
    bus::PromptTable& shared() { return bus::prompt_table_of(bus()); }
    // Another mod's row written straight into the shared table.
    void foreign_row(u32 index, u16 owner, u8 button, u8 priority, std::string_view text, u64 expiry) {
        shared().magic = bus::kPromptMagicWord;
        bus::PromptSlot& s = shared().slots[index];
        std::memset(&s, 0, sizeof s);
        s.owner = owner;
        s.button = button;
        s.priority = priority;
        s.expiry = expiry;
        std::memcpy(s.text, text.data(), text.size());
    }

    Result<PromptResult> push(std::string_view action, std::string_view text = "Pull over & stop") {
        return push_prompt(state->context, now, action, text);
    }

    void key(u8 vk, bool down) { state->keyboard.bytes[vk] = down ? 0x80 : 0; }
    void pad(u16 buttons) { pads->set_pad(0, standin::XInputPad{buttons}); }
    // One home-thread tick's input, prompt and action phases and the bar; the game's
    // controls held back are looked at before the game's frame releases them.
    void frame(u64 advance = 16) {
        now += advance;
        ++state->ticks;
        state->game_focused = game_window_focused();
        FiredList fired;
        KeyEdges edges;
        key_binding_edges(*state, now, fired, edges);
        button_prompt_presses(*state, fired, now);
        pending_action_names(*state, fired);
        if (home_thread_check(*state, 1, now, fired)) {
            run_actions(*state, fired, now);
            prompt_bar_phase(*state, now);
        }
        sprint_held = game().control_held_back(kSprint);
        jump_held = game().control_held_back(kJump);
        game().step(advance);
    }
    void press(u8 vk) {
        key(vk, true);
        frame();
        key(vk, false);
        frame();
    }
    std::vector<Text> help_box() {
        std::vector<Text> out;
        for (const Text& t : game().screen_texts())
            if (t.kind == Text::Kind::Help || t.kind == Text::Kind::HelpCleared)
                out.push_back(t);
        return out;
    }
    static Text shown(std::string text) { return {Text::Kind::Help, std::move(text), 0, 3600.0f}; }
    static Text cleared() { return {Text::Kind::HelpCleared, "", 0, 0}; }

    std::unique_ptr<RuntimeState> state;
    std::vector<std::string> ran;
    u64 now = kStart;
    standin::XInputModules* pads = nullptr;
    bool sprint_held = false;
    bool jump_held = false;
};

TEST_F(ButtonPrompts, RecordsTakeTheKeyLabelOfTheBindingInForce) {
    state->actions[0].bindings = {KeyBinding{1, 0, 0, key::F7}, KeyBinding{0, 0, 0, key::Space}};
    state->actions[1].bindings = {};
    // A definition whose action is not there under its name has no record.
    state->prompt_defs.push_back(PromptActionDef{"ostrel_gone", {}, 1, key::A, 50});
    start();
    const std::vector<PromptRecord>& r = state->context.borrow()->prompts.records;
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].key_label, "Ctrl+F7");
    EXPECT_EQ(r[0].action, 0u);
    EXPECT_EQ(r[0].game_controls, (std::vector<u32>{kSprint, kJump}));
    EXPECT_EQ(r[1].key_label, "");
    EXPECT_EQ(r[1].action, 1u);
    EXPECT_EQ(r[1].priority, 55);
}

TEST_F(ButtonPrompts, PushWithdrawAndTheRowsOnTheSharedTable) {
    on_bus();
    start();
    foreign_row(0, 1, 7, 90, "theirs", now + 5000); // another mod on pad X (button 7)
    EXPECT_EQ(push("nothing").error().kind(), ErrorKind::NotFound);
    EXPECT_EQ(push("ostrel_stop").value(), PromptResult::Taken);
    EXPECT_TRUE(state->context.borrow()->prompts.shown.empty());
    EXPECT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    const bus::PromptSlot& mine = shared().slots[1];
    EXPECT_EQ(mine.owner, kMySlot + 1);
    EXPECT_EQ(mine.button, 8);
    EXPECT_EQ(mine.priority, 55);
    EXPECT_EQ(mine.expiry, now + 1000);
    EXPECT_STREQ(mine.text, "Answer");
    EXPECT_STREQ(mine.key_label, "K");
    // The other mod's row expires: the next push clears it and takes the first free slot.
    now += 5000;
    EXPECT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    EXPECT_EQ(shared().slots[0].owner, kMySlot + 1);
    EXPECT_EQ(shared().slots[0].button, 7);
    EXPECT_EQ(state->context.borrow()->prompts.shown.back().prompt, 0u);

    // Withdrawing clears this mod's row on that button only.
    foreign_row(5, 1, 7, 10, "weaker, left alone", now + 5000);
    withdraw_prompt(state->context, "ostrel_stop");
    withdraw_prompt(state->context, "nothing");
    EXPECT_EQ(shared().slots[0].owner, 0);
    EXPECT_EQ(shared().slots[5].owner, 1);
    auto ctx = state->context.borrow();
    ASSERT_EQ(ctx->prompts.shown.size(), 1u);
    EXPECT_EQ(ctx->prompts.shown[0].prompt, 1u);
}

TEST_F(ButtonPrompts, APromptsOwnButtonLaterTakesOverItsSlot) {
    state->prompt_defs[1].pad_input = 6; // both on pad X
    on_bus();
    start();
    EXPECT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    EXPECT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    auto ctx = state->context.borrow();
    ASSERT_EQ(ctx->prompts.shown.size(), 1u);
    EXPECT_EQ(ctx->prompts.shown[0].prompt, 1u);
    EXPECT_STREQ(shared().slots[0].text, "Answer");
    EXPECT_EQ(shared().slots[1].owner, 0);
}

TEST_F(ButtonPrompts, HotkeyAndPadButtonOnlyWhileThePromptIsLive) {
    start(); // no bus: the mod's own table
    press(kVkSpace);
    pad(pad_button::X);
    frame();
    pad(0);
    frame();
    press(kVkF5);
    EXPECT_EQ(ran, std::vector<std::string>{"scan"}); // the prompt action is dropped, the other runs

    ran.clear();
    ASSERT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    const u64 pushed = now;
    frame();
    EXPECT_TRUE(sprint_held);
    EXPECT_TRUE(jump_held);
    press(kVkSpace);
    // A pad press fires once however long it is held; with its key in the same frame, still once.
    pad(pad_button::X);
    frame();
    frame();
    pad(0);
    frame();
    key(kVkSpace, true);
    pad(pad_button::X);
    frame();
    key(kVkSpace, false);
    pad(0);
    frame();
    // Another button does nothing; neither does pad Y, whose prompt is not shown.
    pad(pad_button::A | pad_button::Y);
    frame();
    pad(0);
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"ostrel_stop", "ostrel_stop", "ostrel_stop"}));

    // Live until one millisecond before the push's 1000 ms are over.
    ran.clear();
    now = pushed + 998;
    pad(pad_button::X);
    frame(1);
    EXPECT_TRUE(sprint_held);
    pad(0);
    frame(1);
    EXPECT_FALSE(sprint_held);
    press(kVkSpace);
    EXPECT_EQ(ran, std::vector<std::string>{"ostrel_stop"});
    EXPECT_TRUE(state->context.borrow()->prompts.shown.empty());
}

TEST_F(ButtonPrompts, NothingIsLiveWhileAMenuOrATextPromptIsUp) {
    bus::Block& b = on_bus();
    start();
    ASSERT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    bus_raise_menu_open_until(&b, now + 100); // another mod's menu
    press(kVkSpace);
    pad(pad_button::X);
    frame();
    EXPECT_FALSE(sprint_held);
    pad(0);
    frame();
    EXPECT_TRUE(ran.empty());
    now += 100;
    ASSERT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    {
        CallCtx c{state->context, now};
        ASSERT_TRUE(
            request_text_prompt(
                c, TextPromptRequest{"Name", "", [](const CallCtx&, std::optional<std::string>) { return Status(); }})
                .is_ok());
    }
    press(kVkSpace);
    EXPECT_TRUE(ran.empty());
    state->context.borrow()->text_prompt_request.reset();
    state->context.text_prompt_waiting = false;
    frame(60); // a new press of the key, not the last one again
    press(kVkSpace);
    EXPECT_EQ(ran, std::vector<std::string>{"ostrel_stop"});
}

TEST_F(ButtonPrompts, TheBarFollowsTheDeviceAndTheStyleAndIsRedrawnOnlyWhenItChanges) {
    on_bus();
    start();
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    frame();
    frame();
    EXPECT_EQ(help_box(), (std::vector<Text>{cleared(), shown("[K] Answer")}));
    pad(pad_button::A); // the pad is used
    frame();
    pad(0);
    EXPECT_EQ(help_box().back(), shown("(Y) Answer"));
    // A mod named "ormel-glyphor" alive on the bus: PlayStation names from the next scan.
    name_slot(9, "ormel-glyphor");
    for (int i = 0; i < 130; ++i) {
        ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
        frame();
    }
    EXPECT_EQ(help_box().back(), shown("(Triangle) Answer"));
    EXPECT_EQ(help_box().size(), 6u); // three texts, each after clearing the box
    key(kVkK, true);
    frame();
    EXPECT_EQ(help_box().back(), shown("[K] Answer"));
    key(kVkK, false);
    // Withdrawn: the box is cleared once.
    withdraw_prompt(state->context, "ostrel_chat");
    frame();
    frame();
    EXPECT_EQ(help_box().size(), 9u);
    EXPECT_EQ(help_box().back(), cleared());
}

// The idle frames skip the prompt work, not the device tracking: the first bar after
// them names the device used last, and a button already held when its prompt comes up
// is no press.
TEST_F(ButtonPrompts, TheDeviceIsFollowedWhileNoPromptIsShown) {
    on_bus();
    start();
    frame();
    EXPECT_FALSE(state->context.last_input_pad);
    pad(pad_button::Y);
    frame();
    EXPECT_TRUE(state->context.last_input_pad) << "the mod reads the device used last from its context";
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    frame();
    EXPECT_EQ(help_box().back(), shown("(Y) Answer"));
    EXPECT_TRUE(ran.empty());
    pad(0);
    frame();
    pad(pad_button::Y);
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"ostrel_chat"});

    withdraw_prompt(state->context, "ostrel_chat");
    frame();
    key(0x57, true); // W: a key no action is bound to
    frame();
    key(0x57, false);
    frame();
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    frame();
    EXPECT_EQ(help_box().back(), shown("[K] Answer"));
}

TEST_F(ButtonPrompts, TheLowestOwnerAmongTheRowsDraws) {
    on_bus(); // owner 3
    start();
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    ASSERT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    foreign_row(5, 5, 1, 40, "Fifth", now + 3000);
    frame();
    EXPECT_EQ(help_box().back(), shown("[Space] Pull over & stop   [K] Answer   (Up) Fifth"));
    // Owner 2 has one live row among them: it draws; this mod forgets its text without
    // touching the box.
    foreign_row(6, 2, 2, 10, "Second", now + 500);
    const usize before = help_box().size();
    frame();
    EXPECT_EQ(help_box().size(), before);
    // Its row expires: this mod draws again, the same text as before.
    now += 500;
    frame(0);
    EXPECT_EQ(help_box().size(), before + 2);
    EXPECT_EQ(help_box().back(), shown("[Space] Pull over & stop   [K] Answer   (Up) Fifth"));
}

TEST_F(ButtonPrompts, AMissingFeedIsTriedAgain) {
    start();
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    game().set_feed(false);
    frame();
    EXPECT_TRUE(help_box().empty());
    game().set_feed(true);
    frame();
    EXPECT_EQ(help_box(), (std::vector<Text>{cleared(), shown("[K] Answer")}));
}

TEST_F(ButtonPrompts, ATableOfAnotherLayoutIsNeitherUsedNorWritten) {
    on_bus();
    start();
    std::memset(&shared(), 0x77, sizeof(bus::PromptTable));
    std::memcpy(&shared().magic, "ORMLPRM9", 8);
    bus::PromptTable before;
    std::memcpy(&before, &shared(), sizeof before);
    Result<PromptResult> r = push("ostrel_stop");
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), Error::unsupported("the prompt table on the mods' bus has another layout"));
    withdraw_prompt(state->context, "ostrel_stop");
    press(kVkSpace);
    frame();
    runtime_unload(*state, now);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(help_box().empty());
    EXPECT_EQ(std::memcmp(&before, &shared(), sizeof before), 0);
}

TEST_F(ButtonPrompts, UnloadClearsThisModsRowsAndItsBar) {
    on_bus();
    start();
    ASSERT_EQ(push("ostrel_stop").value(), PromptResult::Shown);
    ASSERT_EQ(push("ostrel_chat", "Answer").value(), PromptResult::Shown);
    foreign_row(9, 7, 3, 90, "theirs", now + 5000);
    frame();
    runtime_unload(*state, now);
    for (u32 i = 0; i < bus::kPromptSlots; ++i)
        EXPECT_EQ(shared().slots[i].owner, i == 9 ? 7 : 0) << i;
    EXPECT_TRUE(state->context.borrow()->prompts.shown.empty());
    EXPECT_EQ(help_box().back(), cleared());
}

} // namespace
