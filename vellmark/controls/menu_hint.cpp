// The one-time hint that tells the player how to open the mod's menu: by the pad chord
// in the prompt style in force, by the menu key, or that no key is bound yet.
#include "vellmark/controls/menu_hint.h"

#include "vellmark/controls/controls.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/store.h"

namespace ormel {

namespace {

constexpr u8 kStyleKeyboard = 0;
constexpr u8 kStylePlayStation = 1;
constexpr u8 kChordOff = 3;
// How soon a hint the game could not show yet is tried again, within the task's window.
constexpr u64 kRetryMs = 500;

std::string_view chord_text(u8 chord, u8 style) {
    const bool ps = style == kStylePlayStation;
    switch (chord) {
    case 0: return ps ? "L1 + D-pad Up" : "LB + D-pad Up";
    case 1: return ps ? "R1 + D-pad Up" : "RB + D-pad Up";
    case 2: return ps ? "L1 + R1 (hold)" : "LB + RB (hold)";
    default: return ps ? "Create + D-pad Down" : "View + D-pad Down";
    }
}

} // namespace

std::string menu_hint_text(u8 style, u8 chord, const std::optional<std::string>& menu_key) {
    if (style != kStyleKeyboard) {
        if (!menu_key)
            return format("Vellmark: press {} to open the Crew menu.", chord_text(chord, style));
        return format("Vellmark: press {} (or {}) to open the Crew menu.", chord_text(chord, style), *menu_key);
    }
    if (!menu_key)
        return "Vellmark: no key opens the Crew menu yet. Bind one in the Ormel launcher's Key Bindings tab.";
    return format("Vellmark: press {} to open the Crew menu.", *menu_key);
}

TimerAnswer menu_hint_task(MenuHintTask& task, const CallCtx& ctx, u64 now) {
    if (!task.first_run_ms)
        task.first_run_ms = now;
    const u8 chord = task.state.cell().borrow_shared()->pad_menu_chord;
    if (!show_notification(menu_hint_text(resolve_prompt_style(ctx), chord, task.menu_key))) {
        // The game is not ready for notifications yet: again within the window, then
        // at the next start.
        if (now - *task.first_run_ms < task.retry_window_ms)
            return TimerAnswer::at(now + kRetryMs);
        log_line("vellmark: menu hint not shown: the game took no notification");
        return TimerAnswer::stop();
    }
    // With no way at all to open the menu the hint stays due, so it comes again once one is set.
    if (chord == kChordOff && !task.menu_key)
        return TimerAnswer::stop();
    Status set = store_set_i64(ctx.context, now, "ostrel.menu_hint_shown", 1);
    if (set.is_ok())
        (void)store_commit(ctx.context);
    return TimerAnswer::stop();
}

} // namespace ormel
