// The runtime's part of unloading: the mod's unload hooks, then every layer takes
// its things off the screen and out of shared memory.
#include "ormel/unload.h"

#include "ormel-rt/host/log.h"
#include "ormel/bus/runtime.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/pad_menu/pad_menu_phase.h"
#include "ormel/phone/phone_phase.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/speech/speech_draw.h"
#include "ormel/speech/speech_lines.h"
#include "ormel/startup.h"
#include "ormel/movie/image_layer.h"

namespace ormel {

void runtime_unload(RuntimeState& state, u64 now) {
    {
        auto ctx = state.context.borrow();
        ctx->unloading = true;
    }
    std::vector<UnloadHook> hooks;
    hooks.swap(state.unload_hooks);
    for (UnloadHook& hook : hooks) {
        Status r = hook.call_once(CallCtx{state.context, now});
        if (r.is_error())
            log_fmt("unload hook failed: {}", r.error());
    }
    // Menus: prompts dropped unanswered, pages emptied, the menus hidden.
    unload_menus(state, now);
    // The pad word: no buttons left in it by this mod.
    unload_pad_menu(state, now);
    // The image layer shows nothing.
    update_images_movie(state.image_layer, "");
    // The phone app closed, the draw hooks and the mapping released.
    phone_shutdown(state, now);
    // Speech lines off the screen.
    unload_speech_lines(state);
    unload_speech_draw(state);
    // Button prompts: none asked for, this mod's rows cleared, the bar off the screen.
    unload_prompts(state);
    // The bus: no published values and no chord keys; the slot itself stays and stops
    // counting as alive once its heartbeat is old.
    bus_unload_rows(state);
    // The menu and image scenes stay in the game (they are only emptied), and a
    // listed scene's release can't finish once nothing ticks: their views still
    // read their descriptors after the state is freed, so those few blocks stay.
    for (MenuHost& h : state.menu_hosts)
        if (h.scene)
            leave_scene_to_game(*h.scene);
    if (state.image_layer.scene)
        leave_scene_to_game(*state.image_layer.scene);
    auto ctx = state.context.borrow();
    for (RetiredScene& r : ctx->retired_scenes)
        leave_scene_to_game(r.scene);
}

} // namespace ormel
