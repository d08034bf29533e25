// A runtime with menus, driven frame by frame through the tick's menu phases and
// its actions, with a provider that records what it hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/unit/ormel-rt/pad/pad_fixture.h"
#include "ormel/dispatch.h"
#include "ormel/menu/menu_page.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/runtime.h"

namespace menu_test {

using namespace ormel;

// What a recording provider heard, in one list for all its calls.
struct Heard {
    std::vector<std::string> calls;
};

inline std::string describe(const MenuEvent& e) {
    switch (e.kind) {
    case MenuEvent::Kind::Select: return format("Select({}, {})", e.page_id, e.item);
    case MenuEvent::Kind::Toggle: return format("Toggle({}, {}, {})", e.page_id, e.item, e.flag);
    case MenuEvent::Kind::Search: return format("Search({})", e.search);
    case MenuEvent::Kind::Moved: return format("Moved({}, {})", e.page_id, e.item);
    case MenuEvent::Kind::Adjust: return format("Adjust({}, {})", e.page_id, e.flag);
    case MenuEvent::Kind::Back: return format("Back({})", e.page_id);
    case MenuEvent::Kind::Closed: return "Closed";
    }
    return "?";
}

class RecordingMenu final : public MenuProvider {
public:
    explicit RecordingMenu(Heard* heard, MenuPage first) : heard_(heard), first_(std::move(first)) {}
    Result<MenuPage> open(const CallCtx&) override {
        heard_->calls.push_back("open");
        if (fail_open)
            return Error::refused("no crew yet");
        return first_;
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>& stack, const MenuEvent& e) override {
        heard_->calls.push_back(describe(e));
        if (e.kind == MenuEvent::Kind::Select && e.page_id == 1 && e.item == 1)
            stack.push_back(menu_page_new("Sub", 2, {menu_item_new("deep", MenuItemKind::Action)}));
        return Status();
    }
    void on_close(const CallCtx&) override { heard_->calls.push_back("on_close"); }
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override { ++frames; }

    bool fail_open = false;
    int frames = 0;

private:
    Heard* heard_;
    MenuPage first_;
};

inline MenuPage crew_page(usize rows = 3) {
    std::vector<MenuItem> items;
    for (usize i = 0; i < rows; ++i)
        items.push_back(menu_item_new(format("row {}", i), i == 1 ? MenuItemKind::Submenu : MenuItemKind::Action));
    return menu_page_new("Crew", 1, std::move(items));
}

// Virtual-key codes the tests press.
inline constexpr u8 kVkEnter = 0x0D;
inline constexpr u8 kVkEscape = 0x1B;
inline constexpr u8 kVkDown = 0x28;
inline constexpr u8 kVkF5 = 0x74;
inline constexpr u8 kVkF6 = 0x75;
inline constexpr u8 kVkM = 0x4D;
inline constexpr u8 kF5 = 75;
inline constexpr u8 kF6 = 76;
inline constexpr u8 kM = 42;

// An hour after boot: rules about "the last time" must not lean on a clock at 0.
inline constexpr u64 kStart = 3'600'000;

// The first of the controls held back while a menu owns the input.
inline constexpr u32 kFirstHeldControl = 0x4CF871D0;

class MenuFixture : public PadFixture {
protected:
    void SetUp() override {
        PadFixture::SetUp();
        state = std::make_unique<RuntimeState>(std::string("ormel-test"));
        state->home_thread = 1;
        pads = &xinput();
    }
    void TearDown() override {
        state.reset();
        PadFixture::TearDown();
    }
    usize add_action(std::string name, std::vector<KeyBinding> bindings) {
        std::string label = name;
        ActionHandler handler = [this, label](const CallCtx&) -> Status {
            ran.push_back(label);
            return Status();
        };
        state->actions.push_back(ActionState{name, bindings, std::move(handler), bindings, false, std::nullopt});
        return state->actions.size() - 1;
    }
    RecordingMenu& add_menu(std::vector<KeyBinding> bindings, MenuPage first = crew_page()) {
        u64 action = add_action(state->menu_hosts.empty() ? "menu" : "menu_2", bindings);
        auto provider = std::make_unique<RecordingMenu>(&heard, std::move(first));
        RecordingMenu* p = provider.get();
        state->menu_hosts.push_back(
            make_menu_host(static_cast<u16>(state->menu_hosts.size()), std::move(provider), action));
        return *p;
    }
    void key(u8 vk, bool down) { state->keyboard.bytes[vk] = down ? 0x80 : 0; }
    // One home-thread tick's input, dispatch and menu phases, then the game's frame.
    void frame(u64 advance = 16) {
        now += advance;
        ++state->ticks;
        state->game_focused = game_window_focused(); // as the tick's key snapshot finds it
        FiredList fired;
        KeyEdges edges;
        key_binding_edges(*state, now, fired, edges);
        pending_action_names(*state, fired);
        // As the tick runs them: skipped while the menus have nothing to do.
        if (!menus_take_no_input(*state, now))
            menu_input_phase(*state, fired, now);
        if (home_thread_check(*state, 1, now, fired)) {
            run_actions(*state, fired, now);
            if (!menus_idle(*state, now))
                menu_phase(*state, now);
        }
        controls_held = game().control_held_back(kFirstHeldControl);
        game().step(advance);
    }
    // The pad of XInput user 0, in XInput button bits.
    void pad(u16 buttons) { pads->set_pad(0, standin::XInputPad{buttons}); }
    // Down for one frame, up for one, then long enough that the next press of the
    // same menu key is a new one.
    void tap(u8 vk) {
        key(vk, true);
        frame();
        key(vk, false);
        frame();
        frame(130);
    }
    MenuHost& host(usize i = 0) { return state->menu_hosts[i]; }
    std::vector<std::string> messages() { return log_messages(HostFixture::host()); }
    // Log lines that start with `prefix`.
    std::vector<std::string> messages_starting(std::string_view prefix) {
        std::vector<std::string> out;
        for (std::string& m : messages())
            if (m.rfind(prefix, 0) == 0)
                out.push_back(std::move(m));
        return out;
    }

    std::unique_ptr<RuntimeState> state;
    Heard heard;
    std::vector<std::string> ran;
    u64 now = kStart;
    standin::XInputModules* pads = nullptr;
    bool controls_held = false; // in the last frame
};

} // namespace menu_test
