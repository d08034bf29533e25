#include "vellmark/mod/mod_hooks.h"

#include "ormel-rt/host/files.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "ormel/store.h"
#include "vellmark/controls/controls.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/mod/settings_file.h"
#include "vellmark/tick/mod_tick.h"
#include "vellmark/vehicles/vehicle_services.h"
#include "vellmark/controls/menu_hint.h"

namespace ormel {

namespace {

constexpr u64 kMenuHintDelayMs = 6000;
constexpr u64 kDefaultHintWindowMs = 8000;

template <typename Task>
u64 schedule(const CallCtx& ctx, u64 due, Task task) {
    auto c = ctx.context.borrow();
    return schedule_timer(c->schedule, due, TimerTask(static_cast<Task&&>(task)));
}

} // namespace

Status ModStartHook::operator()(const CallCtx& ctx) {
    const u64 now = ctx.now;
    // 1. Default keys in the game folder, and in the folder above it when the mod is
    // installed there.
    const std::u16string game = game_directory();
    if (!game.empty()) {
        ensure_default_keys(game);
        // The folder above it, with its separator.
        const std::u16string parent(folder_part(drop_trailing_separators(game)));
        if (!parent.empty() && path_exists(wide_path(parent, "mods\\ormel_vellmark.dll")).exists)
            ensure_default_keys(parent);
    }
    // 2-3. The persisted state, then the crew's speech style in its colour.
    load_mod_state(ctx, state.cell());
    u8 colour = state.cell().borrow_shared()->colour;
    register_crew_speech_style(ctx, colour);
    // 4. The fast tasks.
    schedule(ctx, now + 1, [s = state](const CallCtx& c, u64 t) { return passenger_boarding_task(c, s.cell(), t, 1); });
    schedule(ctx, now + 100, [s = state](const CallCtx& c, u64 t) { return vehicle_stop_task(c, s.cell(), t, 100); });
    schedule(ctx, now + 250, [s = state](const CallCtx& c, u64 t) { return publish_prompts_task(c, s, t); });
    // 5-6. The pad latch thread, once per process, and the shortcuts that read it.
    start_pad_latch_thread();
    schedule(ctx, now + 50, [s = state](const CallCtx& c, u64 t) { return pad_shortcuts_task(c, s, t); });
    // 7. The mod tick; unload cancels it by its id.
    const u64 tick = schedule(ctx, now + 1000, ModTickTask{1000, state, static_cast<u8>(quick_test ? 1 : 0)});
    state.cell().borrow()->tick_timer = tick;
    // 8.
    log_fmt("vellmark v{} started", kVellmarkVersion);
    // 9. The menu hint, until it has been shown once.
    std::optional<i64> shown = store_get_i64(ctx.context, "ostrel.menu_hint_shown");
    if (shown && *shown != 0)
        return {};
    u64 window = ctx.context.borrow_shared()->model_wait_ms;
    MenuHintTask hint{std::nullopt, menu_key, state, window == 0 ? kDefaultHintWindowMs : window};
    schedule(ctx, now + kMenuHintDelayMs, [h = static_cast<MenuHintTask&&>(hint)](const CallCtx& c, u64 t) mutable {
        return menu_hint_task(h, c, t);
    });
    return {};
}

Status ModUnloadHook::operator()(const CallCtx& ctx) {
    // 1. The latch thread runs library code: the framework's unload waited for it to end
    // before this hook (this finds it stopped then).
    (void)stop_pad_latch_thread();
    // 2.
    std::optional<Ped> boss = player_ped();
    if (boss)
        set_heli_passenger_camera(*boss, false);
    // 3.
    std::optional<u64> tick = state.cell().borrow()->tick_timer;
    state.cell().borrow()->tick_timer.reset();
    if (tick)
        cancel_timer(ctx.context.borrow()->schedule, *tick);
    // 4.
    (void)send_followers_home(ctx, state.cell(), std::nullopt, true);
    {
        auto s = state.cell().borrow();
        // 5.
        // Also without a led job: a set-up or a squad may still hold model requests.
        LedJob job = s->led_job ? std::move(*s->led_job) : LedJob{};
        s->led_job.reset();
        (void)clear_led_job_site(ctx, *s, job, true);
        // 6-7. The vehicle the boss sits in stays in the world.
        std::optional<Vehicle> seated;
        if (boss) {
            Result<std::optional<Vehicle>> in = ped_vehicle(*boss);
            if (in.is_ok())
                seated = in.value();
        }
        std::vector<CalledVehicle> vehicles;
        vehicles.swap(s->vehicles);
        for (CalledVehicle& v : vehicles)
            remove_called_vehicle(ctx, v, seated.has_value(), seated ? seated->object() : 0);
        // 8.
        if (std::optional<Meeting> meeting = std::move(s->meeting)) {
            s->meeting.reset();
            clear_meetup_entities(ctx, *meeting);
        }
        // 9.
        clear_yacht_visit(ctx, s->owned_yacht);
        clear_jet_entities(ctx, s->owned_jet);
        // 10.
        for (ActiveOp& op : s->active_ops) {
            std::optional<u32> blip = op.blip;
            op.blip.reset();
            if (blip)
                (void)remove_blip(ctx.context, *blip);
        }
        // 11.
        save_mod_state(ctx, *s);
        if (!s->loaded)
            log_line("vellmark: the organisation was never loaded this run; nothing saved");
    }
    // 12.
    log_fmt("vellmark v{} unloaded cleanly", kVellmarkVersion);
    return {};
}

} // namespace ormel
