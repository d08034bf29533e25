// What the framework keeps of a registered phone app between frames.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel/menu/menu_host.h"

namespace ormel {

struct PhoneState {
    bool setup_done = false;
    // on_open was called and on_close not yet.
    bool open = false;
    // The trackers were reset while the phone was off the screen: nothing to redo.
    bool trackers_reset = false;
    KeyboardTracker keyboard;
    PadRepeatState pad;
    u64 last_tick_ms = 0;
    u64 last_header_ms = 0;
    u64 y_hold_until = 0;
    u64 back_grace_until = 0;
    // While the phone is put away with nothing open, the phase has nothing to do
    // before this time (the next header update); 0 while it has work.
    u64 idle_until = 0;
    // The merged pad state, read at most once a frame (the tick it was read in).
    u64 pad_tick = ~u64{0};
    PadState pad_state;
};

} // namespace ormel
