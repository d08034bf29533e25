// The tick's pad-menu phase: the once-a-second look at the bus for the host and its
// chord, the pad word for older mods, and the chord's timing with what it opens.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

// The chord and hold time start as this mod's own settings.
void start_pad_menu(RuntimeState& state);

// The chord buttons menu input treats as menu buttons: the chord in force.
u16 pad_menu_chord_in_force(const RuntimeState& state);

// Tick phase 13, while `ormel.pad_menu` is on.
void pad_menu_phase(RuntimeState& state, u64 now);

// Unload: the pad word without buttons when this mod was forwarding.
void unload_pad_menu(RuntimeState& state, u64 now);

} // namespace ormel
