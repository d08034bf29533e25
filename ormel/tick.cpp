// The per-frame tick: the one place the framework does its work, in a fixed order.
#include "ormel/tick.h"

#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/host/log.h"
#include "ormel/bus/runtime.h"
#include "ormel/dispatch.h"
#include "ormel/events/pump.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/game_data.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/game/inventory/weapons.h"
#include "ormel/language/language_switch.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/input/pad_input.h"
#include "ormel/pad_menu/pad_menu_phase.h"
#include "ormel/phone/phone_phase.h"
#include "ormel/profile.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/schedule.h"
#include "ormel/speech/speech_draw.h"
#include "ormel/speech/speech_lines.h"
#include "ormel/movie/image_layer.h"
#include "ormel/movie/movie_text.h"

namespace ormel {

namespace {

// The game's player object exists once its pointer slot holds an address.
bool player_exists() { return game_data_u64(game_build::kPlayerPedPointer) != 0; }

void frame_upkeep(RuntimeState& state, u64 now) {
    auto ctx = state.context.borrow();
    release_unused_model_requests(*ctx, now);
    drain_blip_links(*ctx);
    if (!ctx->retired_scenes.empty())
        release_retired_scenes(ctx->retired_scenes, now);
    store_write_back(ctx->store, now);
    drain_pending_outfits(*ctx, now);
    drain_vehicle_setups(*ctx, now);
    drain_pending_seats(*ctx, now);
    drain_weapon_draws(*ctx, now);
}

// No line on the board or on the screen and no host check due: the speech phase would
// return at once, so it is skipped and takes no profile sample.
bool speech_phase_idle(const RuntimeState& state, u64 now) {
    return state.speech.board.speakers.empty() && now < state.speech.host.next_check &&
           state.speech_draw.last_frame.empty();
}

void run_start_hooks(RuntimeState& state, u64 now) {
    if (state.start_hooks.empty() || !player_exists())
        return;
    std::vector<StartHook> hooks;
    hooks.swap(state.start_hooks);
    for (StartHook& hook : hooks) {
        Status r = hook.call_once(CallCtx{state.context, now});
        if (r.is_error())
            log_fmt("start hook failed: {}", r.error());
    }
}

} // namespace

void runtime_tick(RuntimeState& state, u64 now) {
    ++state.ticks;
    FiredList fired;
    KeyEdges key_edges;

    // 1. Bus heartbeat.
    bus_heartbeat_phase(state, now);
    // 2. Key bindings.
    take_keyboard_snapshot(state, now);
    key_binding_edges(state, now, fired, key_edges);
    // 3. Button-prompt presses, with the pad reading; only for a mod with prompt actions.
    if (!state.prompt_defs.empty())
        button_prompt_presses(state, fired, now);
    // 4. Names queued by other threads and mods.
    pending_action_names(state, fired);
    // 5. Menu and text-prompt input, and the holds on the game's controls; nothing is
    // read while no menu is open or held open.
    if (!menus_take_no_input(state, now))
        menu_input_phase(state, fired, now);
    phone_control_hold(state, now);
    // 6. The bus's chord area.
    bus_chord_phase(state, key_edges.view(), now);
    // 7. Home thread: everything below runs on it only.
    if (!home_thread_check(state, host::thread_id(), now, fired))
        return;
    // 8. Frame upkeep of the context's work lists.
    frame_upkeep(state, now);
    // 9. Game-language switch.
    language_switch_step(state.language_switch, now);
    // 10. Start hooks, once the player exists.
    run_start_hooks(state, now);
    // 11. Due timed tasks, then the events pump; together they are one "timers"
    // profile sample.
    ProfileSample timers(state.context);
    run_due_timers(state.context, now);
    runtime_pump_events(state, now);
    timers.finish("timers");
    // 12. Actions.
    run_actions(state, fired, now);
    // 13. Pad menu across mods.
    if (state.settings.pad_menu)
        pad_menu_phase(state, now);
    // 14. Text prompt, menu keys and events, the menu movie.
    if (!menus_idle(state, now))
        menu_phase(state, now);
    // 15. The prompt bar, then the image layer; with no images listed and none shown
    // its text cannot have changed.
    if (!state.prompt_defs.empty())
        prompt_bar_phase(state, now);
    if (!state.images.empty() || !state.image_layer.last_text.empty())
        update_images_movie(state.image_layer, image_layer_text(state.images));
    // 16. Speech lines: the host choice and the board upkeep, then the drawing; one
    // "speech" profile sample, taken only when the phase has something to do.
    if (!speech_phase_idle(state, now)) {
        ProfileSample speech(state.context);
        speech_draw_phase(state, now, speech_lines_phase(state, now));
        speech.finish("speech");
    }
    // 17. Phone surface.
    phone_phase(state, now);
    // 18. Profile report.
    profile_report(state.context, now);
}

} // namespace ormel
