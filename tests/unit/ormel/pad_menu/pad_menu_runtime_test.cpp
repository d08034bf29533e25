// The pad menu in the running runtime on a real bus block: the host chosen once a
// second with its log lines, the chord's timing and its hold on the game's
// controls, the picker and its rows, and the pad word for mods that know no host.
#include <functional>

#include "tests/bus/bus_fixture.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/pad_menu/picker.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using namespace bus_test;

constexpr u16 kViewDown = pad_button::View | pad_button::DPadDown;
constexpr u16 kLbRb = pad_button::LB | pad_button::RB;
constexpr u32 kFirstHeldControl = 0x4CF871D0;
constexpr u8 kVkEnter = 0x0D;
constexpr u8 kVkDown = 0x28;

std::vector<std::string> g_heard;

class CrewMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        g_heard.push_back("open");
        return menu_page_new("Crew", 1, {menu_item_new("Follow", MenuItemKind::Action)});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent& e) override {
        g_heard.push_back(e.kind == MenuEvent::Kind::Closed ? "Closed" : "event");
        return {};
    }
    void on_close(const CallCtx&) override { g_heard.push_back("on_close"); }
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

void menu_mod(Registrar& r) { r.register_menu(std::make_unique<CrewMenu>(), {KeyBinding{0, 0, 0, key::F6}}); } // F6

// Calls that reached the other mods' entry, and what it answers.
std::vector<std::string> g_calls;
i32 g_answer = 0;

ORMEL_MSABI i32 peer_entry(u32 kind, const u8* name, u64 name_len, const u8*, u64, u8*, u64, u64* reply_len) {
    *reply_len = 0;
    g_calls.push_back(format("{}:{}", kind, std::string_view(reinterpret_cast<const char*>(name), name_len)));
    return g_answer;
}

class PadMenu : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        g_heard.clear();
        g_calls.clear();
        g_answer = 0;
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        set_simulated_pad_buttons(0, 0);
        game.reset();
        BusFixture::TearDown();
    }
    // A block made before this mod starts, so other mods can publish ahead of it.
    bus::Block* make_block() {
        bus::Block* b = map_region(0);
        write_header(b);
        return b;
    }
    // Another mod in slot `slot` with the values (kind, name, value), placed in the
    // first free published slots; its heartbeat follows every frame.
    void other(u32 slot, std::string name, std::vector<std::tuple<u8, std::string, std::string>> values) {
        bus::Block* b = block();
        occupy_slot(b, slot, name, now());
        b->mods[slot].entry = reinterpret_cast<u64>(&peer_entry);
        for (auto& [kind, n, v] : values) {
            for (bus::Export& e : b->exports) {
                if (e.owner != 0)
                    continue;
                e.owner = static_cast<u16>(slot + 1);
                e.kind = kind;
                std::memcpy(e.name, n.data(), n.size());
                std::memcpy(e.value, v.data(), v.size());
                break;
            }
        }
        beating.push_back(slot);
    }
    void start(std::string settings = "") {
        game.reset();
        standin::HostOptions o;
        o.embedded_settings = "[ormel]\nlog_file = false\n" + settings;
        reinstall(o);
        game = std::make_unique<standin::Game>();
        host().advance_ms(3'600'000); // an hour after boot
        beat();
        testing_only::set_registration(menu_mod);
        ormel_input_hook_entry(); // start-up
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
        frame(); // the first tick looks for the host
    }
    void beat() {
        for (u32 s : beating)
            block()->mods[s].last_seen = now();
    }
    // One frame of `ms`: the other mods beat, this mod ticks, the game ends its frame.
    void frame(u64 ms = 10) {
        host().advance_ms(ms);
        beat();
        ormel_input_hook_entry();
        held_back = game->control_held_back(kFirstHeldControl);
        game->step(ms);
    }
    void frames(u64 ms) {
        for (u64 t = 0; t < ms; t += 10)
            frame();
    }
    void pad(u16 buttons) { set_simulated_pad_buttons(buttons, buttons ? ~u64{0} : 0); }
    void tap_key(u8 vk) {
        key(vk, true);
        frames(50);
        key(vk, false);
        frames(150);
    }
    // The chord down until it fires, then let go until the game's controls are free.
    void fire(u16 chord = kViewDown, u64 hold = 600) {
        pad(chord);
        frames(hold + 10);
        pad(0);
        frames(400);
    }
    u64 now() { return host().virtual_micros() / 1000; }
    bus::Block* block() { return reinterpret_cast<bus::Block*>(bus::candidate_address(0)); }
    RuntimeState& state() { return *runtime_cell().state; }
    MenuHost& menu(usize i) { return state().menu_hosts[i]; }
    std::vector<std::string> pad_menu_lines() {
        std::vector<std::string> out;
        for (std::string& m : messages())
            if (m.rfind("pad menu:", 0) == 0)
                out.push_back(std::move(m));
        return out;
    }

    std::unique_ptr<standin::Game> game;
    std::vector<u32> beating;
    bool held_back = false; // in the last frame
};

TEST_F(PadMenu, AloneItHostsAndTheChordOpensItsMenu) {
    start();
    EXPECT_EQ(pad_menu_lines(),
              (std::vector<std::string>{"pad menu: View + DPadDown held 600 ms, hosted by ormel-vellmark"}));
    fire();
    EXPECT_TRUE(menu(0).open());
    EXPECT_EQ(state().menu_hosts.size(), 1u); // no picker for one menu
    EXPECT_EQ(pad_menu_lines(), (std::vector<std::string>{
                                    "pad menu: View + DPadDown held 600 ms, hosted by ormel-vellmark",
                                    "pad menu: View + DPadDown down, game controls held back",
                                    "pad menu: View + DPadDown held 600 ms",
                                    "pad menu: opened with View + DPadDown",
                                }));
    // Seconds later nothing has changed: no more refresh lines.
    frames(3000);
    EXPECT_EQ(pad_menu_lines().size(), 4u);
}

// Steps (ms after the press began, buttons) on a 10 ms frame, then how often the
// chord fired by `until`.
struct ChordCase {
    const char* what;
    std::vector<std::pair<u64, u16>> steps;
    u64 until;
    usize fired;
};

TEST_F(PadMenu, ChordTiming) {
    const ChordCase cases[] = {
        {"held 590 ms", {{0, kViewDown}}, 590, 0},
        {"held 600 ms", {{0, kViewDown}}, 600, 1},
        {"held on", {{0, kViewDown}}, 2500, 1},
        {"one button alone", {{0, pad_button::View}}, 1000, 0},
        {"extra buttons do not matter", {{0, kViewDown | pad_button::A}}, 600, 1},
        {"a 100 ms release keeps the press", {{0, kViewDown}, {700, pad_button::View}, {800, kViewDown}}, 2500, 1},
        {"a 100 ms release before it fires", {{0, kViewDown}, {300, 0}, {400, kViewDown}}, 600, 1},
        {"a 120 ms release starts over", {{0, kViewDown}, {700, pad_button::View}, {820, kViewDown}}, 1410, 1},
        {"and fires 600 ms later", {{0, kViewDown}, {700, pad_button::View}, {820, kViewDown}}, 1420, 2},
    };
    for (const ChordCase& c : cases) {
        start();
        const u64 t0 = now() + 10;
        usize step = 0;
        for (u64 t = t0; t <= t0 + c.until; t += 10) {
            while (step < c.steps.size() && t0 + c.steps[step].first <= t)
                pad(c.steps[step++].second);
            frame();
        }
        EXPECT_EQ(count_logged("pad menu: View + DPadDown held 600 ms"), c.fired) << c.what;
        pad(0);
        ormel_unload();
        testing_only::reset_runtime_cells();
        release_bus_blocks();
    }
}

TEST_F(PadMenu, TheChordHoldsBackTheGamesControlsUntil350MsAfterItsButtonsAreLetGo) {
    start();
    frame();
    EXPECT_FALSE(held_back);
    pad(pad_button::View); // one button of the chord: nothing yet
    frames(100);
    EXPECT_FALSE(held_back);
    pad(kViewDown);
    frames(300);
    EXPECT_TRUE(held_back);

    pad(pad_button::DPadDown); // one chord button still down keeps the hold
    frames(500);
    EXPECT_TRUE(held_back);
    pad(0);
    const u64 released = now(); // the last frame with a chord button down
    while (now() + 10 < released + 350) {
        frame();
        ASSERT_TRUE(held_back) << now() - released;
    }
    frame();
    EXPECT_FALSE(held_back);
    EXPECT_FALSE(menu(0).open()); // it never fired
    EXPECT_EQ(count_logged("pad menu: View + DPadDown down, game controls held back"), 1u);
}

TEST_F(PadMenu, AFiredChordClosesThisModsMenuAndLeavesAnotherModsOpenMenuAlone) {
    start();
    fire();
    ASSERT_TRUE(menu(0).open());
    fire();
    EXPECT_FALSE(menu(0).open());
    EXPECT_TRUE(logged("pad menu: closed with View + DPadDown"));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"open", "Closed", "on_close"}));
    // Another mod's menu counts as open: the chord fires and nothing opens.
    block()->menu_open_until = now() + 100'000;
    fire();
    EXPECT_FALSE(menu(0).open());
    EXPECT_EQ(count_logged("pad menu: View + DPadDown held 600 ms"), 3u);
    EXPECT_EQ(g_heard.size(), 3u);
}

TEST_F(PadMenu, WithAnotherModOfLowerLevelThisModShowsThePicker) {
    make_block();
    other(0, "ormel-bravo", {{3, "open_bravo", "Bravo"}, {4, "pad_host", "2"}, {4, "pad_chord", "LB + RB;900"}});
    start();
    EXPECT_EQ(pad_menu_lines(),
              (std::vector<std::string>{"pad menu: this mod hosts the chord, View + DPadDown held 600 ms (its menu "
                                        "moved first on the bus for older mods)"}));
    fire();
    EXPECT_TRUE(logged("pad menu: picker with 2 mod menus"));
    ASSERT_EQ(state().menu_hosts.size(), 2u);
    MenuHost& picker = menu(1);
    EXPECT_FALSE(picker.action);
    ASSERT_TRUE(picker.open());
    const MenuPage& page = picker.stack.back();
    EXPECT_EQ(page.title, "Ormel Mods");
    EXPECT_EQ(page.page_id, kPickerPageId);
    EXPECT_EQ(page.selected, 0u);
    EXPECT_FALSE(page.search);
    EXPECT_EQ(page.mode, 0);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].label, "Bravo");
    EXPECT_EQ(page.items[1].label, "Vellmark");
    for (const MenuItem& item : page.items) {
        EXPECT_EQ(item.kind, MenuItemKind::Submenu);
        EXPECT_EQ(item.value, "");
        EXPECT_EQ(item.description, "");
    }

    // Another mod's row: its entry is asked to queue the action that opens its menu.
    tap_key(kVkEnter);
    EXPECT_FALSE(picker.open());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3:open_bravo"}));
    EXPECT_FALSE(menu(0).open());

    // This mod's own row: the open request opens its menu on the next tick.
    frames(400);
    fire();
    ASSERT_TRUE(menu(1).open());
    tap_key(kVkDown);
    key(kVkEnter, true);
    frame();
    EXPECT_FALSE(menu(1).open());
    EXPECT_FALSE(menu(0).open());
    EXPECT_TRUE(state().context.borrow_shared()->open_menu_request);
    frame();
    key(kVkEnter, false);
    EXPECT_TRUE(menu(0).open());
    EXPECT_EQ(g_heard, (std::vector<std::string>{"open"}));
    EXPECT_EQ(state().menu_hosts.size(), 2u); // the picker's record is kept and reused
}

TEST_F(PadMenu, APickedModThatCantBeCalledIsLogged) {
    make_block();
    other(0, "ormel-bravo", {{3, "open_bravo", "Bravo"}, {4, "pad_host", "2"}});
    start();
    g_answer = -2;
    fire();
    tap_key(kVkEnter);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3:open_bravo"}));
    EXPECT_TRUE(logged("pad menu: ormel-bravo"));
    // Gone from the bus a moment after the picker was built: not called at all.
    frames(400);
    fire();
    beating.clear();
    block()->mods[0].last_seen = now() - 5000;
    tap_key(kVkEnter);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(count_logged("pad menu: ormel-bravo"), 2u);
}

TEST_F(PadMenu, AHigherLevelOrTheFirstOfEqualLevelsHostsAndThisModTakesItsChord) {
    struct Case {
        const char* level;
        const char* chord;
        const char* line;
        u16 buttons;
        u64 hold;
    };
    const Case cases[] = {
        {"5", "LB + RB;9000", "pad menu: LB + RB held 5000 ms, hosted by ormel-bravo", kLbRb, 5000},
        {"4", "X + Y; +300", "pad menu: X + Y held 300 ms, hosted by ormel-bravo", pad_button::X | pad_button::Y, 300},
        {"4", "LB + RB;-1", "pad menu: L3 + R3 held 600 ms, hosted by ormel-bravo", 0x00C0, 600},
    };
    for (const Case& c : cases) {
        make_block();
        other(0, "ormel-bravo", {{3, "open_bravo", "Bravo"}, {4, "pad_host", c.level}, {4, "pad_chord", c.chord}});
        start();
        EXPECT_EQ(pad_menu_lines(), (std::vector<std::string>{c.line})) << c.chord;
        // This mod's own chord does nothing now; the host's fires and leaves the menus
        // to the host.
        fire();
        EXPECT_EQ(count_logged("pad menu: View + DPadDown held 600 ms"), 0u) << c.chord;
        pad(c.buttons);
        frames(200);
        // L3 + R3 (the chord of a host whose own can't be read) holds nothing back
        // before it fires.
        EXPECT_EQ(held_back, c.buttons != 0x00C0) << c.chord;
        frames(c.hold);
        pad(0);
        frames(400);
        // The refresh, the chord down (not for L3 + R3) and held; nothing opened.
        EXPECT_EQ(pad_menu_lines().size(), c.buttons != 0x00C0 ? 3u : 2u) << c.chord;
        EXPECT_FALSE(menu(0).open()) << c.chord;
        EXPECT_EQ(state().menu_hosts.size(), 1u);
        EXPECT_TRUE(g_calls.empty());
        ormel_unload();
        testing_only::reset_runtime_cells();
        beating.clear();
        release_bus_blocks();
    }
}

TEST_F(PadMenu, TheHostRoleMovesWhenTheHostStopsBeating) {
    make_block();
    other(0, "ormel-bravo", {{3, "open_bravo", "Bravo"}, {4, "pad_host", "9"}, {4, "pad_chord", "LB + RB;900"}});
    start();
    frames(2000);
    beating.clear();
    frames(5000);
    // The other mod's menu value still comes first on the bus: this mod moves its own
    // ahead of it.
    EXPECT_EQ(pad_menu_lines(),
              (std::vector<std::string>{"pad menu: LB + RB held 900 ms, hosted by ormel-bravo",
                                        "pad menu: this mod hosts the chord, View + DPadDown held 600 ms (its menu "
                                        "moved first on the bus for older mods)"}));
}

// The look once a second answers from the values themselves, not only from mods coming
// and going: a value another mod rewrites in its slot is noticed by the next look.
TEST_F(PadMenu, AValueRewrittenInItsSlotIsNoticedByTheNextLook) {
    make_block();
    other(0, "ormel-bravo", {{3, "open_bravo", "Bravo"}, {4, "pad_host", "4"}, {4, "pad_chord", "LB + RB;900"}});
    start();
    frames(3000);
    struct Step {
        const char* name;
        const char* value;
        const char* line;
    };
    const Step steps[] = {
        {"pad_chord", "X + Y;300", "pad menu: X + Y held 300 ms, hosted by ormel-bravo"},
        {"pad_host", "1",
         "pad menu: this mod hosts the chord, View + DPadDown held 600 ms (its menu moved first on the bus for older "
         "mods)"},
        {"pad_host", "9", "pad menu: X + Y held 300 ms, hosted by ormel-bravo"},
    };
    for (const Step& s : steps) {
        for (bus::Export& e : block()->exports) {
            if (e.owner == 1 && std::string_view(e.name) == s.name) {
                std::memset(e.value, 0, sizeof e.value);
                std::memcpy(e.value, s.value, std::strlen(s.value));
            }
        }
        const usize before = pad_menu_lines().size();
        frames(3000);
        const std::vector<std::string> lines = pad_menu_lines();
        ASSERT_EQ(lines.size(), before + 1) << s.value;
        EXPECT_EQ(lines.back(), s.line);
    }
}

TEST_F(PadMenu, WithAnOlderModThisModMovesItsMenuFirstAndForwardsThePadWhileAMenuIsOpen) {
    make_block();
    other(0, "ormel-old", {{3, "old_menu", "Old"}});
    start();
    EXPECT_EQ(pad_menu_lines(),
              (std::vector<std::string>{"pad menu: this mod hosts the chord, View + DPadDown held 600 ms (its menu "
                                        "moved first on the bus for older mods)"}));
    EXPECT_EQ(block()->exports[0].owner, 2); // this mod's menu value, first now
    EXPECT_EQ(block()->exports[0].kind, 3);
    frames(1000);
    EXPECT_EQ(pad_menu_lines().size(), 1u); // once moved, it stays first
    EXPECT_EQ(block()->pad_word, 0u);

    pad(kViewDown);
    frames(610);
    ASSERT_TRUE(menu(1).open());
    // The host's own pad buttons and its time, each frame while a menu is open.
    pad(pad_button::A | pad_button::View);
    frame();
    EXPECT_EQ(block()->pad_word, ((now() & 0xFFFFFFFFFFFF) << 16) | (pad_button::A | pad_button::View));
    pad(0);
    frame();
    EXPECT_EQ(block()->pad_word & 0xFFFF, 0u);
    EXPECT_EQ(block()->pad_word >> 16, now());
    // Closed (Escape) and 350 ms on: once more without buttons, then left alone.
    tap_key(0x1B);
    ASSERT_FALSE(menu(1).open());
    frames(400);
    const u64 last = block()->pad_word;
    EXPECT_EQ(last & 0xFFFF, 0u);
    frames(200);
    EXPECT_EQ(block()->pad_word, last);

    // Unload while forwarding leaves the word without buttons.
    pad(kViewDown);
    frames(610);
    pad(pad_button::B | pad_button::View);
    frame();
    ASSERT_NE(block()->pad_word & 0xFFFF, 0u);
    frame();
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(block()->pad_word & 0xFFFF, 0u);
}

TEST_F(PadMenu, OffInTheSettings) {
    start("pad_menu = false\n");
    fire();
    EXPECT_FALSE(menu(0).open());
    EXPECT_TRUE(pad_menu_lines().empty());
}

} // namespace
