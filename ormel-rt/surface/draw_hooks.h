// The two draw detours that copy the host's frames into the game's phone, as the
// phone surface's setup and shutdown use them.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// Installs each detour once per run, only with a valid host link block, by replacing
// its routine-table entry; the replaced routines are kept for the detours to call.
void surface_install_draw_hooks();

// Shutdown, after shutting-down is set and the draw flag cleared, in this order:
// restores the installed entries (true when at least one was installed), then waits
// for the draws in flight and gives the staging images back. The wait answers false
// while a draw is still running after it: the mapping must then stay.
bool surface_remove_draw_hooks();
bool surface_wait_for_draws();

} // namespace ormel
