/*
 * Runs the menus through a tick: the input phase queues keys for the open host and filters the
 * fired actions, and the menu phase applies those keys, passes the resulting events on and updates
 * the movie. Each host carries a deadline, open_until, that is pushed forward while it is open
 * and, after closing, while its keys stay down. Until the latest deadline passes, the game's
 * controls are held back, so the press that closes a menu does not also act in the game.
 */
#include "ormel/menu/menu_phases.h"

#include <algorithm>

#include "ormel-rt/bus/words.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/language/i18n.h"
#include "ormel/menu/menu_input.h"
#include "ormel/menu/menu_movie.h"
#include "ormel/menu/menu_navigation.h"
#include "ormel/menu/text_prompt.h"
#include "ormel/pad_menu/pad_menu_phase.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

// Keys that keep a closed menu counting as open while they stay down: arrows,
// Enter, Escape, Backspace, the page keys and the numpad's menu keys.
constexpr u8 kMenuNavigationVks[] = {0x25, 0x26, 0x27, 0x28, 0x0D, 0x1B, 0x08, 0x21,
                                     0x22, 0x60, 0x62, 0x64, 0x65, 0x66, 0x68};
// D-pad, A, B, LB and RB.
constexpr u16 kMenuPadButtons = 0x330F;

u16 pad_menu_chord(const RuntimeState& state) { return pad_menu_chord_in_force(state); }

// Gives 0 without hosts, which callers comparing it with `now` read as nothing being held.
u64 latest_open_until(const RuntimeState& state) {
    u64 until = 0;
    for (const MenuHost& h : state.menu_hosts)
        until = std::max(until, h.open_until);
    return until;
}

bool menu_keys_still_down(const RuntimeState& state, const MenuHost& host, u16 pad_buttons) {
    // One held key out of a binding is enough, so a half-released chord still keeps the menu
    // counting as open.
    if (host.action && *host.action < state.actions.size())
        for (const KeyBinding& b : state.actions[*host.action].bindings)
            for (u8 vk : binding_key_codes(b))
                if (state.keyboard.vk_down(vk))
                    return true;
    for (u8 vk : kMenuNavigationVks)
        if (state.keyboard.vk_down(vk))
            return true;
    // The chord is merged into the mask, so any single button of it counts, not just the whole
    // chord.
    return (pad_buttons & (pad_menu_chord(state) | kMenuPadButtons)) != 0;
}

// Whether the menu's own action stays in the frame's list while its page takes typed
// text: only when a binding of it is held that cannot be typing (with Ctrl or Alt,
// or on a key that types no character).
bool own_action_survives_typing(const RuntimeState& state, u64 action) {
    // Indexes the actions unchecked; drop_other_actions tests the range before calling this.
    for (const KeyBinding& b : state.actions[action].bindings) {
        if (!binding_held(b, state.keyboard))
            continue;
        auto m = key_to_menu_key(b.key, false);
        // A binding on a plain letter fails this test, so the letter goes into the text instead of
        // closing the menu; the same letter with Ctrl passes.
        if (b.ctrl || b.alt || !m || !m->is_char())
            return true;
    }
    return false;
}

void drop_other_actions(const RuntimeState& state, const MenuHost& host, FiredList& fired) {
    // Needs a page on the stack, which is why this runs for the open host alone.
    const MenuPage& top = host.stack.back();
    const bool typing = host.prompt || (top.search && top.mode != 1);
    std::optional<u64> keep;
    if (host.action && *host.action < state.actions.size() &&
        (!typing || own_action_survives_typing(state, *host.action)))
        keep = host.action;
    // With nothing to keep, the whole list is emptied.
    std::erase_if(fired, [&](u64 index) { return !keep || index != *keep; });
}

void reset_menu_input(MenuHost& host) {
    host.key_queue.clear();
    host.keyboard = KeyboardTracker{};
    host.pad_repeat = PadRepeatState{};
}

std::string pad_buttons_text(u16 buttons) { return format("0x{:04x}", buttons); }

std::string pad_sources_text(const PadReadings& r) {
    std::string gameinput;
    if (r.gameinput.present()) {
        gameinput = pad_buttons_text(r.gameinput.buttons);
    } else {
        switch (gameinput_status()) {
        case 1: gameinput = "no GameInputCreate"; break;
        case 2: gameinput = "create failed"; break;
        case 3: gameinput = "no reading"; break;
        case 4: gameinput = "reading"; break;
        default: gameinput = "untried"; break;
        }
    }
    return format("pad sources: xinput/bus {}, gameinput {}, game pad {}, keyboard {}",
                  r.xinput.connected ? pad_buttons_text(r.xinput.buttons) : std::string("none"), gameinput,
                  r.game.present() ? pad_buttons_text(r.game.buttons) : std::string("none"),
                  r.any_key_down ? "busy" : "idle");
}

// Applies one host's queued keys, settles its prompt, then tells the provider about the frame or
// the close. The order matters: the prompt has to be out of the host before the open and closed
// tests below, and the movie comes last so that it shows the result of all this.
void key_phase(RuntimeState& state, MenuHost& host, u64 now) {
    const CallCtx ctx{state.context, now};
    PromptDecision decision;
    if (host.open() && !host.key_queue.empty()) {
        std::vector<MenuKey> keys;
        // The swap leaves the host's queue empty while handlers run, and the loop walks a list of
        // its own.
        keys.swap(host.key_queue);
        for (MenuKey key : keys) {
            if (!key.is_char())
                log_fmt("menu: {}", key.debug_name());
            std::optional<MenuEvent> event = apply_menu_key(host.stack, key);
            if (event) {
                // A prompt borrows the host's page stack, so its events are handled here and must
                // not reach the host's provider.
                if (host.prompt) {
                    text_prompt_event(host, *event, decision);
                } else {
                    Status r = host.provider->on_event(ctx, host.stack, *event);
                    if (r.is_error())
                        log_fmt("menu: {}", r.error());
                }
            }
            // Once a key has closed the menu, the remaining keys have no page to act on and are
            // dropped.
            if (!host.open())
                break;
        }
    }
    host.key_queue.clear();
    finish_text_prompt(state, host, std::move(decision), now);

    if (host.open() && !host.prompt) {
        host.provider->on_frame(ctx, host.stack);
        // Set only on frames where the provider's own page is up, so a prompt by itself does not
        // lead to on_close.
        host.was_open = true;
    } else if (!host.open() && host.was_open) {
        // Cleared before the call, so one closing gives one on_close.
        host.was_open = false;
        log_line("menu: closed");
        host.provider->on_close(ctx);
    }
    if (host.open())
        host.open_until = now + kMenuHoldMs;
    update_menu_movie(host);
}

} // namespace

MenuHost* open_menu_host(RuntimeState& state) {
    for (MenuHost& h : state.menu_hosts)
        if (h.open())
            return &h;
    return nullptr;
}

std::optional<usize> menu_of_action(const RuntimeState& state, u64 action) {
    for (usize i = 0; i < state.menu_hosts.size(); ++i)
        if (state.menu_hosts[i].action == action)
            return i;
    return std::nullopt;
}

void hold_while_menus_open(RuntimeState& state, u64 now) {
    const u64 until = latest_open_until(state);
    // At the deadline itself the hold is already over: a menu last open at 1000 holds through
    // 1349.
    if (now >= until)
        return;
    {
        auto ctx = state.context.borrow_shared();
        bus_raise_menu_open_until(ctx->bus.block, until);
    }
    // Once a frame is enough: the holds last for the frame.
    if (state.controls_held_tick == state.ticks)
        return;
    // Several phases call this within a tick. The bus time is raised on each call that gets this
    // far, but the controls are blocked once per tick.
    state.controls_held_tick = state.ticks;
    block_all_game_controls();
}

void menu_input_phase(RuntimeState& state, FiredList& fired, u64 now) {
    MenuHost* open = open_menu_host(state);
    // Even with no menu open, the phase goes on while a deadline is ahead, because held keys may
    // have to extend it.
    if (!open && now >= latest_open_until(state))
        return;
    const PadReadings& readings = frame_pad_readings(state, now);
    const u16 chord = pad_menu_chord(state);
    if (open) {
        take_menu_input(*open, state.keyboard, readings, chord, now);
        drop_other_actions(state, *open, fired);
        open->open_until = now + kMenuHoldMs;
    }
    const u16 pad_buttons = merge_pad_readings(readings).buttons;
    for (MenuHost& h : state.menu_hosts) {
        if (&h == open)
            continue;
        h.key_queue.clear();
        // Only a hold that is still running can be extended: with a deadline of 1350, a key down
        // at 1300 moves it to 1650, while a key pressed at 1400 does nothing.
        if (now < h.open_until && menu_keys_still_down(state, h, pad_buttons))
            h.open_until = now + kMenuHoldMs;
    }
    hold_while_menus_open(state, now);
}

void open_mod_menu(RuntimeState& state, usize index, u64 now) {
    if (index >= state.menu_hosts.size())
        return;
    MenuHost* open = open_menu_host(state);
    if (open && open != &state.menu_hosts[index])
        return;
    MenuHost& host = state.menu_hosts[index];
    const CallCtx ctx{state.context, now};
    // The action that opens a menu also closes it. The pages go first, so the provider receives
    // Closed with an empty stack; on_close follows from the next key phase.
    if (open) {
        clear_page_stack(host.stack);
        reset_menu_input(host);
        host.open_until = now + kMenuHoldMs;
        {
            auto c = state.context.borrow_shared();
            bus_raise_menu_open_until(c->bus.block, host.open_until);
        }
        // With a prompt up, no event is sent. finish_text_prompt later finds the stack empty with
        // no decision and answers with no text.
        if (!host.prompt) {
            MenuEvent closed;
            closed.kind = MenuEvent::Kind::Closed;
            Status r = host.provider->on_event(ctx, host.stack, closed);
            if (r.is_error())
                log_fmt("menu: {}", r.error());
        }
        return;
    }
    if (host.unshowable) {
        log_line("menu: not opened, it can't be shown (see the earlier `menu:` line)");
        show_notification(tr("runtime.menu_unsupported"));
        return;
    }
    Result<MenuPage> page = host.provider->open(ctx);
    if (page.is_error()) {
        log_fmt("menu: can't open: {}", page.error());
        return;
    }
    open_menu_page(host.stack, page.release_value());
    set_key_reader(state, KeyReader::Menus, true);
    const PadReadings& readings = frame_pad_readings(state, now);
    log_fmt("menu opened; {}", pad_sources_text(readings));
    // Runs the input trackers on what is held right now, and the queue is then emptied, so the
    // press that opened the menu does not also act on its first page.
    update_menu_input(host, state.keyboard, readings, pad_menu_chord(state), now);
    host.key_queue.clear();
    host.open_until = now + kMenuHoldMs;
    hold_while_menus_open(state, now);
}

void menu_phase(RuntimeState& state, u64 now) {
    // Comes before the key phases, so a prompt taken up now reaches the movie in the same tick.
    text_prompt_phase(state, now);
    for (MenuHost& h : state.menu_hosts)
        key_phase(state, h, now);
    // Taken after the loop, since keys and handlers in it can close a menu.
    state.context.menu_open = open_menu_host(state) != nullptr;
    hold_while_menus_open(state, now);
}

// Providers hear nothing here, neither an event nor on_close. The movie is updated after the stack
// is emptied, so it sees a host without pages.
void unload_menus(RuntimeState& state, u64 /*now*/) {
    for (MenuHost& h : state.menu_hosts) {
        if (h.prompt) {
            h.prompt.reset();
            auto ctx = state.context.borrow();
            ctx->text_prompt_open = false;
        }
        clear_page_stack(h.stack);
        h.key_queue.clear();
        update_menu_movie(h);
    }
    state.context.menu_open = false;
}

} // namespace ormel
