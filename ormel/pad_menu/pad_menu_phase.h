// The tick's pad-menu phase: the once-a-second look at the bus for the host and its
// chord, the pad word for older mods, and the chord's timing with what it opens.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/input/pad_input.h"
#include "ormel/runtime.h"

namespace ormel {

// The chord and hold time start as this mod's own settings.
void start_pad_menu(RuntimeState& state);

// The chord buttons menu input treats as menu buttons: the chord in force.
u16 pad_menu_chord_in_force(const RuntimeState& state);

// The phase's steps, each run only when it has something to do.
void pad_menu_refresh(RuntimeState& state, u64 now);
void pad_menu_forward_pad_word(RuntimeState& state, u64 now);
void pad_menu_time_chord(RuntimeState& state, u16 buttons, u64 now);

// Tick phase 13, while `ormel.pad_menu` is on. Inline: with no chord button down
// and no look at the bus due, the frame stops at these few tests.
inline void pad_menu_phase(RuntimeState& state, u64 now) {
    PadMenuState& pm = state.pad_menu;
    if (pm.last_refresh == 0 || now - pm.last_refresh >= kPadMenuRefreshMs)
        pad_menu_refresh(state, now);
    if (pm.forwarding || (pm.hosts && pm.older_mod))
        pad_menu_forward_pad_word(state, now);
    const FramePads& f = state.frame_pads;
    const PadPoll& pads = f.poll_tick == state.ticks ? f.poll : frame_pad_poll(state, now);
    const u16 buttons = pads.state.buttons | pads.bus_buttons;
    if ((buttons & pm.chord) != 0 || pm.hold_back_until != 0 || pm.timing)
        pad_menu_time_chord(state, buttons, now);
}

// Unload: the pad word without buttons when this mod was forwarding.
void unload_pad_menu(RuntimeState& state, u64 now);

} // namespace ormel
