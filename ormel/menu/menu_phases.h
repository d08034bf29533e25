// The tick's menu phases: menu and text-prompt input with the holds on the game's
// controls, opening and closing a menu by its action, the text prompt and the key
// and event phase with the menu movie, and the menus' part of unload.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel/dispatch.h"
#include "ormel/runtime.h"

namespace ormel {

// A closed menu still counts as open this long, and while its keys stay held.
inline constexpr u64 kMenuHoldMs = 350;

// No host is open or counts as open: the input phase has nothing to do.
inline bool menus_take_no_input(const RuntimeState& state, u64 now) {
    for (const MenuHost& h : state.menu_hosts)
        if (!h.stack.empty() || now < h.open_until)
            return false;
    return true;
}

// Nothing for the menu phase either: no pages, no keys, nothing on screen or to
// close, no text prompt waiting.
inline bool menus_idle(const RuntimeState& state, u64 now) {
    if (state.context.text_prompt_waiting)
        return false;
    for (const MenuHost& h : state.menu_hosts)
        if (!h.stack.empty() || now < h.open_until || h.was_open || h.prompt || h.last_view || !h.key_queue.empty())
            return false;
    return true;
}

// The open host (at most one has pages).
MenuHost* open_menu_host(RuntimeState& state);
// The index of the first host whose action is `action`.
std::optional<usize> menu_of_action(const RuntimeState& state, u64 action);

// Takes the open menu's keys, drops the frame's other actions while it is open and
// holds back the game's controls while some menu counts as open.
void menu_input_phase(RuntimeState& state, FiredList& fired, u64 now);

// Opens menu `index`, or closes it when it is open; nothing while another is open.
void open_mod_menu(RuntimeState& state, usize index, u64 now);

// A pending text prompt, then each host's keys, events and movie.
void menu_phase(RuntimeState& state, u64 now);

// Unload: prompts dropped unanswered, pages and keys emptied, the menus hidden.
void unload_menus(RuntimeState& state, u64 now);

// Raises the bus's menu-open time and holds back the game's controls while now is
// before some host's open-until.
void hold_while_menus_open(RuntimeState& state, u64 now);

} // namespace ormel
