// The per-frame tick: the one place the framework does its work, in a fixed order.
#include "ormel-rt/game_build_entities.h"
#include "ormel-rt/host.h"
#include "ormel-rt/log.h"
#include "ormel/dispatch.h"
#include "ormel/runtime.h"
#include "ormel/schedule.h"

namespace ormel {

namespace {

// The game's player object exists once its pointer slot holds an address.
bool player_exists() {
    u64 base = ORMEL_LINK.image_base;
    if (!base)
        return false;
    return *reinterpret_cast<const volatile u64*>(base + game_build::kPlayerPedPointer) != 0;
}

void frame_upkeep(RuntimeState& state, u64 now) {
    auto ctx = state.context.borrow();
    // Model requests, blip links and retired movie scenes come with the game access
    // and movie layers.
    store_write_back(ctx->store, now);
    // Pending outfits, vehicle set-ups, pending seats and weapon draws likewise.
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

    // 1. Bus heartbeat: with the mods' bus.
    // 2. Key bindings.
    state.keyboard = keyboard_snapshot();
    key_binding_edges(state, now, fired);
    // 3. Button-prompt presses: with the prompt table.
    // 4. Names queued by other threads and mods.
    pending_action_names(state, fired);
    // 5. Menu and text-prompt input, 6. the bus's chord area: with the menus and the bus.
    // 7. Home thread: everything below runs on it only.
    if (!home_thread_check(state, host::thread_id(), now, fired))
        return;
    // 8. Frame upkeep of the context's work lists.
    frame_upkeep(state, now);
    // 9. Game-language switch: with the game access layer.
    // 10. Start hooks, once the player exists.
    run_start_hooks(state, now);
    // 11. Due timed tasks (the events pump follows with the mods' bus).
    run_due_timers(state.context, now);
    // 12. Actions.
    run_actions(state, fired, now);
    // 13-18. Pad menu, menus and text prompt, button prompts and images, speech,
    // phone surface, profile report: with their layers.
}

} // namespace ormel
