// The runtime's record of one menu: its page stack, the input state that turns
// keyboard and pad into menu keys, the text prompt it may show, its movie scene.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel/menu/menu_key.h"
#include "ormel/menu/menu_page.h"
#include "ormel/menu/text_prompt_request.h"
#include "ormel/menu/menu_provider.h"
#include "ormel/movie/movie_scene.h"

namespace ormel {

// The framework's provider of a menu without pages of its own.
class EmptyMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override { return Error::not_found(); }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return Status(); }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

struct MenuKeySlot {
    bool held = false;
    u64 last_held = 0;
};

// Held pad inputs with their next repeat, and inputs released a moment ago (a
// press again within the bounce time is the same press).
struct PadRepeatState {
    std::array<bool, kPadInputCount> held{};
    std::array<std::optional<u64>, kPadInputCount> next_repeat{};
    std::array<std::optional<u64>, kPadInputCount> released_at{};
};

struct ShownTextPrompt {
    std::string text;
    TextPromptAnswer answer;
};

inline constexpr u8 kNoPadSource = 255;

struct MenuHost {
    // Which pad source the menu follows.
    bool pad_waiting = false;
    u64 pad_waiting_since = 0;
    u16 held_since_open = 0; // XInput layout
    bool keyboard_busy_last = false;
    u8 pad_source = kNoPadSource; // 0 the game's pads, 1 GameInput, 2 XInput

    std::array<MenuKeySlot, kMenuKeySlots> key_slots{};
    u8 keyboard_held_bits = 0;
    u8 pad_held_bits = 0;
    u8 last_source_bits = 0; // set: the keyboard gave the last accepted press of that key

    std::optional<VisibleRows> last_view;
    std::vector<MenuPage> stack;
    KeyboardTracker keyboard;
    PadRepeatState pad_repeat;
    std::vector<MenuKey> key_queue;
    std::optional<ShownTextPrompt> prompt;
    std::optional<MovieScene> scene;

    std::unique_ptr<MenuProvider> provider;
    std::optional<u64> action;
    u64 open_until = 0;
    u16 chord_held = 0;
    u16 menu_number = 0;
    bool unshowable = false;
    bool was_open = false;

    bool open() const { return !stack.empty(); }
};

// A host for a registered menu, or (without a provider) one created on demand.
MenuHost make_menu_host(u16 menu_number, std::unique_ptr<MenuProvider> provider, std::optional<u64> action);

} // namespace ormel
