// What the pad menu keeps between frames: the chord in force, the press being
// timed, the hold on the game's controls and what the last look at the bus found.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct PadMenuState {
    // The chord and hold time in force: this mod's own until a host says otherwise.
    u16 chord = 0;
    u64 hold_ms = 0;

    // The chord press.
    bool timing = false;
    u64 down_since = 0;
    u64 last_held = 0; // the last frame with every chord button down
    bool fired = false;

    // The game's controls are held back until then; 0: not held back.
    u64 hold_back_until = 0;
    // The last look at the bus for the host; 0: never.
    u64 last_refresh = 0;

    bool hosts = false;       // this mod answers the chord
    bool host_exists = false; // some mod does
    bool older_mod = false;   // a mod with a menu that knows no "pad_host"
    bool forwarding = false;  // this mod writes the bus pad word

    // The picker's menu record, once made: an index among the runtime's menus.
    bool picker_created = false;
    usize picker_index = 0;
};

} // namespace ormel
