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

// How soon a hint the game could not show yet is tried again, within the task's window.
constexpr u64 kRetryMs = 500;

} // namespace

std::string menu_hint_text(PromptStyle style, PadChord chord, const std::optional<std::string>& menu_key) {
    if (style != PromptStyle::Keyboard) {
        const std::string_view chord_text = menu_chord_text(chord, style);
        if (!menu_key)
            return format("Vellmark: press {} to open the Crew menu.", chord_text);
        return format("Vellmark: press {} (or {}) to open the Crew menu.", chord_text, *menu_key);
    }
    if (!menu_key)
        return "Vellmark: no key opens the Crew menu yet. Bind one in the Ormel launcher's Key Bindings tab.";
    return format("Vellmark: press {} to open the Crew menu.", *menu_key);
}

TimerAnswer menu_hint_task(MenuHintTask& task, const CallCtx& ctx, u64 now) {
    if (!task.first_run_ms)
        task.first_run_ms = now;
    const PadChord chord = task.state.cell().borrow_shared()->pad_menu_chord;
    if (!show_notification(menu_hint_text(resolve_prompt_style(ctx), chord, task.menu_key))) {
        // The game is not ready for notifications yet: again within the window, then
        // at the next start.
        if (now - *task.first_run_ms < task.retry_window_ms)
            return TimerAnswer::at(now + kRetryMs);
        log_line("vellmark: menu hint not shown: the game took no notification");
        return TimerAnswer::stop();
    }
    // With no way at all to open the menu the hint stays due, so it comes again once one is set.
    if (chord == PadChord::Off && !task.menu_key)
        return TimerAnswer::stop();
    Status set = store_set_i64(ctx.context, now, "ostrel.menu_hint_shown", 1);
    if (set.is_ok())
        (void)store_commit(ctx.context);
    return TimerAnswer::stop();
}

} // namespace ormel
