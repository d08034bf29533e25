// The two draw detours that copy the host's frames into the game's phone.
#pragma once

namespace ormel {

// Installs each detour once per run; only with a valid host link block.
void surface_install_draw_hooks();

// At shutdown, after shutting-down is set: restores the installed detours, waits
// for the draws in flight, releases the staging images. Nothing when none was
// installed.
void surface_remove_draw_hooks();

} // namespace ormel
