// The focused keyboard snapshot asks Windows only for the keys someone can look at:
// the set as its readers come and go, a key held as a reader starts, and the same
// play giving the same runs whether the frame reads every code or only the set.
#include <functional>
#include <random>

#include <unistd.h>

#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/surface/cells.h"
#include "ormel/menu/text_prompt_request.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "tests/unit/ormel/game/fixture.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;

constexpr u8 kVkEnter = 0x0D, kVkEscape = 0x1B, kVkDown = 0x28, kVkA = 0x41, kVkK = 0x4B, kVkP = 0x50, kVkW = 0x57;
constexpr u8 kVkF6 = 0x75, kVkF7 = 0x76, kVkLeftShift = 0xA0, kVkRightCtrl = 0xA3;
constexpr u8 kKeyF6 = 76, kKeyF7 = 77, kKeyK = 40, kKeyP = 45;
constexpr u8 kPadRight = 3; // input index

std::vector<std::string> g_heard;

class CrewMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        g_heard.push_back("menu open");
        return menu_page_new(
            "Crew", 1, {menu_item_new("Follow", MenuItemKind::Action), menu_item_new("Wait", MenuItemKind::Action)});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent& e) override {
        if (e.kind == MenuEvent::Kind::Select)
            g_heard.push_back(format("select {}", e.item));
        else if (e.kind == MenuEvent::Kind::Closed)
            g_heard.push_back("closed");
        return {};
    }
    void on_close(const CallCtx&) override { g_heard.push_back("menu closed"); }
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

class QuietPhone final : public PhoneApp {
public:
    PhoneAppDescriptor descriptor() override { return {}; }
    PhonePageSource page() override { return {}; }
    Status on_open(const CallCtx&, u8&) override { return {}; }
    Status on_message(const CallCtx&, u8&, std::string_view) override { return {}; }
    Status on_tick(const CallCtx&, u8&) override { return {}; }
    Status on_close(const CallCtx&) override { return {}; }
};

ActionHandler heard(std::string name) {
    return [name](const CallCtx&) -> Status {
        g_heard.push_back(name);
        return {};
    };
}

// A menu on F6, Ctrl+K (which shows the pull-over prompt), a text prompt on F7, the
// pull-over prompt action on P and pad Right, and a phone app.
void crew_mod(Registrar& r) {
    r.register_menu(std::make_unique<CrewMenu>(), {KeyBinding{0, 0, 0, kKeyF6}});
    r.register_action("boost", {KeyBinding{1, 0, 0, kKeyK}}, [](const CallCtx& ctx) -> Status {
        g_heard.push_back("boost");
        (void)push_prompt(ctx.context, ctx.now, "pull_over", "Pull over");
        return {};
    });
    r.register_action("ask", {KeyBinding{0, 0, 0, kKeyF7}}, [](const CallCtx& ctx) -> Status {
        g_heard.push_back("ask");
        return request_text_prompt(ctx, TextPromptRequest{"Name", "", [](const CallCtx&, std::optional<std::string> t) {
                                                              g_heard.push_back("answer " + t.value_or("-"));
                                                              return Status();
                                                          }});
    });
    r.add_prompt_action(prompt_action_def("pull_over", kPadRight, kKeyP), heard("pull_over"));
    r.set_phone_app(std::make_unique<QuietPhone>(), {});
}

KeyCodeSet codes_of(std::initializer_list<u8> vks) {
    KeyCodeSet s;
    for (u8 vk : vks)
        s.add(vk);
    return s;
}

const KeyCodeSet kBindingCodes =
    codes_of({kVkF6, kVkF7, kVkK, kVkP, 0x10, 0x11, 0x12, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});

class KeyInterest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_heard.clear();
        testing_only::reset_surface_cells();
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        testing_only::set_full_key_snapshot(false);
        set_simulated_pad_buttons(0, 0);
        game.reset();
        testing_only::reset_surface_cells();
        GameFixture::TearDown();
    }

    void start(bool full_snapshot = false) {
        testing_only::set_full_key_snapshot(full_snapshot);
        standin::HostOptions o;
        o.embedded_settings = "[ormel]\nlog_file = false\n";
        game.reset();
        reinstall(o);
        game = std::make_unique<standin::Game>();
        host().advance_ms(3'600'000); // an hour after boot
        windows().set_window_owner(&game_window, 7, u32(getpid()));
        windows().set_foreground_window(&game_window);
        testing_only::set_registration(crew_mod);
        ormel_input_hook_entry(); // start-up
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
        frame();
    }
    RuntimeState& state() { return *runtime_cell().state; }
    u64 now() { return host().virtual_micros() / 1000; }

    // One frame of 10 ms; answers the GetAsyncKeyState calls it made.
    u64 frame(u64 ms = 10) {
        host().advance_ms(ms);
        if (phone_drawn)
            surface_cells().last_drew_ms = now();
        const u64 before = windows().async_key_state_calls();
        ormel_input_hook_entry();
        game->step(ms);
        return windows().async_key_state_calls() - before;
    }
    void frames(u64 ms) {
        for (u64 t = 0; t < ms; t += 10)
            frame();
    }
    void key(u8 vk, bool down) { windows().set_key_down(vk, down); }
    void tap(u8 vk) {
        key(vk, true);
        frame();
        key(vk, false);
        frame();
    }
    void pad(u16 buttons) { set_simulated_pad_buttons(buttons, buttons ? now() + 1'000'000 : 0); }

    std::unique_ptr<standin::Game> game;
    int game_window = 0;
    bool phone_drawn = false;
};

TEST_F(KeyInterest, TheSetFollowsItsReaders) {
    start();
    const KeyCodeSet every = KeyCodeSet::every_code();
    KeyCodeSet table;
    for (usize vk = 0; vk < 256; ++vk)
        if (key_table_vk_mask()[vk])
            table.add(static_cast<u8>(vk));

    struct Step {
        const char* what;
        std::function<void()> act;
        KeyCodeSet expected;
    };
    const Step steps[] = {
        {"idle: the bindings and the modifier families", [] {}, kBindingCodes},
        {"the pad used: the key table joins", [&] { pad(pad_button::A), frame(), pad(0), frame(); }, table},
        {"a key pressed: back to the bindings", [&] { tap(kVkW); }, kBindingCodes},
        {"the menu open: every code", [&] { tap(kVkF6); }, every},
        {"the menu closed, within its hold", [&] { tap(kVkEscape); }, every},
        {"the hold over", [&] { frames(400); }, kBindingCodes},
        {"the text prompt shown", [&] { tap(kVkF7), frame(); }, every},
        {"the text prompt answered and its hold over", [&] { tap(kVkEscape), frames(400); }, kBindingCodes},
        {"the phone on the screen", [&] { phone_drawn = true, frame(); }, every},
        {"the phone put away", [&] { phone_drawn = false, frames(300); }, kBindingCodes},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(state().key_interest.codes, s.expected) << state().key_interest.codes.size();
        // A focused frame asks Windows for exactly the set.
        EXPECT_EQ(frame(), s.expected.size());
    }
    // In the background the game's own key state serves, whatever the set.
    windows().set_foreground_window(nullptr);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(kBindingCodes.size(), 13u);
    EXPECT_EQ(table.size(), 92u);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"menu open", "closed", "menu closed", "ask", "answer -"}));
}

TEST_F(KeyInterest, AKeyHeldAsAMenuOpensIsNoPressOnePressedAfterIs) {
    start();
    key(kVkEnter, true); // Enter (outside the set) held while F6 opens the menu
    frame();
    tap(kVkF6);
    frames(50);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"menu open"}));
    key(kVkEnter, false);
    frames(150); // past the menu's guard on a key slot just released
    tap(kVkEnter);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"menu open", "select 0"}));
}

// The phone reads every code only once it is on the screen: Tab, held as it comes up,
// is no press (no flip of the app); Tab pressed on it is.
TEST_F(KeyInterest, AKeyHeldAsThePhoneComesUpIsNoPressOnePressedOnItIs) {
    constexpr u8 kVkTab = 0x09;
    const auto notifications = [&] {
        usize n = 0;
        for (const standin::ScreenText& t : game->screen_texts())
            n += t.kind == standin::ScreenText::Kind::Notification;
        return n;
    };
    start();
    key(kVkTab, true);
    frame();
    phone_drawn = true;
    frames(100);
    EXPECT_EQ(notifications(), 0u);
    key(kVkTab, false);
    frames(100);
    tap(kVkTab);
    EXPECT_EQ(notifications(), 1u);
}

TEST_F(KeyInterest, AKeyHeldAsThePadTakesOverIsNotTheKeyboardAgain) {
    start();
    key(kVkW, true); // held, outside the set, while the pad is used
    frame();
    pad(pad_button::A);
    frame();
    pad(0);
    frames(30);
    EXPECT_TRUE(state().pad_device.last_input_pad);
    key(kVkW, false);
    frame();
    EXPECT_TRUE(state().pad_device.last_input_pad);
    key(kVkA, true);
    frame();
    EXPECT_FALSE(state().pad_device.last_input_pad);
}

// One recorded play: per frame the keys down and the pad buttons. Keys change on even
// frames and the pad on odd ones (a key starting on the very frame the pad starts is the
// one case the set cannot tell, as the key was not read the frame before).
struct PlayFrame {
    std::vector<u8> keys;
    u16 pad = 0;
};

std::vector<PlayFrame> recorded_play(u32 seed, usize length) {
    const u8 pool[] = {kVkF6, kVkF7, kVkK, kVkP, kVkEnter, kVkEscape, kVkDown, kVkA, kVkW, kVkLeftShift, kVkRightCtrl};
    const u16 pads[] = {0, pad_button::DPadRight, pad_button::A};
    std::mt19937 rng(seed);
    std::vector<PlayFrame> play;
    PlayFrame f;
    for (usize i = 0; i < length; ++i) {
        if (i % 2 == 0 && rng() % 3 == 0) {
            const u8 vk = pool[rng() % std::size(pool)];
            auto it = std::find(f.keys.begin(), f.keys.end(), vk);
            if (it == f.keys.end())
                f.keys.push_back(vk);
            else
                f.keys.erase(it);
        }
        if (i % 2 == 1 && rng() % 6 == 0)
            f.pad = pads[rng() % std::size(pads)];
        play.push_back(f);
    }
    return play;
}

struct PlayResult {
    std::vector<std::string> heard;
    std::vector<bool> pad_last;
    std::vector<std::string> log;
    u64 async_calls = 0;
};

// Empty when equal, else the first place where the two differ.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (usize i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
        if (x != y)
            return format("line {}: {} | {}", i, x, y);
    }
    return {};
}

class KeyInterestPlay : public KeyInterest {
protected:
    PlayResult play(const std::vector<PlayFrame>& frames_, bool full) {
        start(full);
        g_heard.clear();
        PlayResult r;
        std::vector<u8> down;
        for (const PlayFrame& f : frames_) {
            for (u8 vk : down)
                key(vk, false);
            for (u8 vk : f.keys)
                key(vk, true);
            down = f.keys;
            pad(f.pad);
            r.async_calls += frame();
            r.pad_last.push_back(state().pad_device.last_input_pad);
        }
        r.heard = g_heard;
        // The bus block outlives a run: the second run takes the slot's next generation.
        for (std::string& line : host().log_messages())
            if (!line.starts_with("bus: at "))
                r.log.push_back(std::move(line));
        for (u8 vk : down)
            key(vk, false);
        EXPECT_EQ(ormel_unload(), 0);
        testing_only::reset_surface_cells();
        return r;
    }
};

TEST_F(KeyInterestPlay, TheSamePlayGivesTheSameRunsWithEveryCodeOrTheSet) {
    for (u32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<PlayFrame> p = recorded_play(seed, 1500);
        const PlayResult full = play(p, true);
        const PlayResult set = play(p, false);
        EXPECT_EQ(set.heard, full.heard);
        EXPECT_EQ(set.pad_last, full.pad_last);
        EXPECT_EQ(first_difference(set.log, full.log), "");
        EXPECT_LT(set.async_calls, full.async_calls);
        // The play reaches the menu, the prompt, its pad button and the text prompt.
        for (const char* seen : {"menu open", "boost", "ask"})
            EXPECT_NE(std::find(full.heard.begin(), full.heard.end(), seen), full.heard.end()) << seen;
    }
}

} // namespace
