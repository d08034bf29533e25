/*
 * Runs the mod's phone app on the game's phone: it refreshes the surface header, follows whether
 * the phone is on screen, opens and closes the app, and feeds it navigation, page messages and
 * ticks. The first call of the phase work does the setup, which the shutdown takes down again.
 * phone_app_chosen, changed by the player or by the app's answers, selects the app or the stock
 * phone, while the open flag records an on_open still owed its on_close. The control hold is a
 * separate step that shares the tick's pad reading and both flags.
 */
#include "ormel/phone/phone_phase.h"

#include "ormel-rt/host/files.h"
#include "ormel-rt/game_build/phone.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/draw_hooks.h"
#include "ormel-rt/surface/surface.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/menu/menu_input.h"
#include "ormel/phone/launcher.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

namespace gb = game_build;
using namespace surface;

constexpr u8 kPadY = 7; // input index

// Read once per tick and kept, so the phase work and the control hold see the same buttons within
// a tick.
const PadState& frame_pad(RuntimeState& state, u64 now) {
    PhoneState& p = state.phone;
    if (p.pad_tick != state.ticks) {
        p.pad_tick = state.ticks;
        p.pad_state = merge_pad_readings(read_gameinput_pad(state.keyboard, now));
    }
    return p.pad_state;
}

// Run at setup, on leaving the screen and on coming back, so that a key or button held across the
// change is not taken for a new press.
void reset_trackers(RuntimeState& state, u64 now) {
    held_keyboard_keys(state.phone.keyboard, state.keyboard);
    prime_pad_repeat(state.phone.pad, frame_pad(state, now));
}

std::string_view app_id(const RuntimeState& state) {
    return state.phone_descriptor ? std::string_view(state.phone_descriptor->id) : std::string_view();
}

// An app answer other than 2 (no change) sets the choice.
void apply_shown(RuntimeState& state, u8 shown) {
    if (shown != 2)
        state.phone_app_chosen = shown != 0;
}

void report(const RuntimeState& state, const char* op, const Status& r) {
    if (r.is_error())
        log_fmt("phone app `{}` {} failed: {}", app_id(state), op, r.error());
}

// The flag drops before the callback, so an app whose on_close fails still counts as closed and is
// not closed twice; the error goes to the log.
void close_app(RuntimeState& state, u64 now) {
    state.phone.open = false;
    report(state, "on_close", state.phone_app->on_close(CallCtx{state.context, now}));
}

void setup(RuntimeState& state, u64 now) {
    PhoneState& p = state.phone;
    // Marked before the work, so setup is not repeated on later frames whatever its steps give.
    // phone_shutdown clears the mark.
    p.setup_done = true;
    const std::u16string folder = game_directory();
    const PhoneAppDescriptor d = state.phone_descriptor ? *state.phone_descriptor : PhoneAppDescriptor{};
    const PhonePageSource page = state.phone_page ? *state.phone_page : PhonePageSource{};
    write_launcher_files(folder, d, page);
    SurfaceCells& cells = surface_cells();
    // A shutdown leaves this set, so it has to be cleared before the draw hooks go in again.
    cells.shutting_down = false;
    cells.width = clamp_wanted(d.width);
    cells.height = clamp_wanted(d.height);
    surface_install_draw_hooks();
    surface_open(folder, d.width, d.height, now);
    p.last_header_ms = now;
    reset_trackers(state, now);
    p.trackers_reset = true;
}

// All bits set means no command, and the callers skip it. Tab has no entry because it switches
// between the app and the stock phone.
u32 key_command(u8 k) {
    switch (k) {
    case key::Up:
    case key::Numpad8: return kNavUp;
    case key::Down:
    case key::Numpad2: return kNavDown;
    case key::Left:
    case key::Numpad4: return kNavLeft;
    case key::Right:
    case key::Numpad6: return kNavRight;
    case key::Enter:
    case key::Numpad5: return kNavSelect;
    // Letters are reached by their offset from key::A: 4 for E, 16 for Q.
    case key::A + ('E' - 'A'): return kNavNextTab;
    case key::A + ('Q' - 'A'): return kNavPrevTab;
    default: return ~u32{0};
    }
}

// Input 7 (kPadY) gives no command, since it switches the phone just as Tab does.
u32 pad_command(u8 input) {
    switch (input) {
    case 0: return kNavUp;
    case 1: return kNavDown;
    case 2: return kNavLeft;
    case 3: return kNavRight;
    case 4: return kNavSelect;
    case 9: return kNavNextTab;
    case 8: return kNavPrevTab;
    default: return ~u32{0};
    }
}

template <typename List>
bool contains(const List& list, u8 v) {
    for (u8 x : list)
        if (x == v)
            return true;
    return false;
}

} // namespace

// Needs state.phone_app to be set, as the callbacks are called through it without a test.
void phone_phase_work(RuntimeState& state, u64 now) {
    PhoneState& p = state.phone;
    // Cleared on entry, so that only the off-screen path leaves an idle time behind.
    p.idle_until = 0;
    if (!p.setup_done) [[unlikely]]
        setup(state, now);
    const bool on_screen = phone_on_screen(now);
    set_key_reader(state, KeyReader::Phone, on_screen);
    // A clock that went back also makes the header due, which restarts the interval from the new
    // time.
    const bool header_due = now - p.last_header_ms >= kPhoneHeaderMs || now < p.last_header_ms;

    const bool host_up = surface_host_up();
    if (header_due) {
        p.last_header_ms = now;
        const SurfaceCells& cells = surface_cells();
        // Uses the choice as it stands before this frame's toggle and callbacks, so a change made
        // below reaches the header at its next due write.
        surface_write_header(cells.width.load(), cells.height.load(), state.phone_app_chosen && host_up && on_screen,
                             now);
    }
    if (!on_screen) {
        // Done once per absence: the flag stays set until the phone is back on screen.
        if (!p.trackers_reset) {
            reset_trackers(state, now);
            p.trackers_reset = true;
        }
        surface_cells().draw.store(false, std::memory_order_relaxed);
        if (p.open)
            close_app(state, now);
        // Nothing to do off the screen until the next header update.
        p.idle_until = p.last_header_ms + kPhoneHeaderMs;
        return;
    }
    // The first frame back on the screen starts the trackers from what is held now.
    if (p.trackers_reset) {
        p.trackers_reset = false;
        reset_trackers(state, now);
    }
    // Presses are read while the stock phone shows too, because Tab or Y must be able to bring the
    // app back.
    const KeyIndexList keys = keyboard_pressed_keys(p.keyboard, state.keyboard, now);
    const PadPresses pads = pad_repeat_presses(p.pad, frame_pad(state, now), now);
    if (contains(keys, key::Tab) || contains(pads, kPadY)) {
        const std::string_view title = state.phone_descriptor ? std::string_view(state.phone_descriptor->title)
                                                              : app_id(state);
        // Worded from the choice before the flip below: with the app chosen, the text announces
        // the stock UI.
        show_notification(state.phone_app_chosen ? format("Phone: Stock UI (Tab/Y for {})", title)
                                                 : format("Phone: {} (Tab/Y for Stock)", title));
        state.phone_app_chosen = !state.phone_app_chosen;
    }

    // Worked out after the toggle, so that Tab or Y takes effect in this same frame.
    bool active = host_up && state.phone_app_chosen;
    surface_cells().draw.store(active, std::memory_order_relaxed);
    if (active && !p.open) {
        // Raised before the callback, so a failing on_open is not repeated every frame and the app
        // still gets its on_close.
        p.open = true;
        u8 shown = 2;
        report(state, "on_open", state.phone_app->on_open(CallCtx{state.context, now}, shown));
        apply_shown(state, shown);
        // An app that gives the phone back as it opens is not shown: it closes now, and
        // this frame's keys, page messages and tick do not reach it.
        if (!state.phone_app_chosen) {
            active = false;
            surface_cells().draw.store(false, std::memory_order_relaxed);
        }
    }
    if (!active) {
        // Reached when the host is down, the stock phone is chosen, or the app has just declined
        // in on_open. In that last case on_close follows on_open within one call.
        if (p.open)
            close_app(state, now);
        return;
    }
    for (u8 k : keys)
        if (u32 code = key_command(k); code != ~u32{0})
            surface_push_navigation(code, now);
    for (u8 input : pads)
        if (u32 code = pad_command(input); code != ~u32{0})
            surface_push_navigation(code, now);
    // Every step counts, a skipped or dropped message too, so a hostile ring cannot hold the frame.
    for (u32 i = 0; i < kPhoneMessagesPerFrame; ++i) {
        std::optional<PageMessage> m = surface_next_page_message();
        if (!m)
            break;
        if (!m->taken)
            continue;
        u8 shown = 2;
        report(state, "on_message", state.phone_app->on_message(CallCtx{state.context, now}, shown, m->text));
        // An app that gives the phone back here still gets the rest of this frame's messages and a
        // due tick; it is closed on the next call, when active is worked out again.
        apply_shown(state, shown);
    }
    if (now - p.last_tick_ms >= kPhoneTickMs || now < p.last_tick_ms) {
        // Stored before the callback and taken from now, so a failing tick waits a full interval
        // and ticks missed in a long frame are not made up.
        p.last_tick_ms = now;
        u8 shown = 2;
        report(state, "on_tick", state.phone_app->on_tick(CallCtx{state.context, now}, shown));
        apply_shown(state, shown);
    }
}

void phone_control_hold_work(RuntimeState& state, u64 now) {
    if (state.controls_held_tick == state.ticks)
        return;
    PhoneState& p = state.phone;
    const bool on_screen = phone_on_screen(now);
    if (on_screen) {
        set_key_reader(state, KeyReader::Phone, true);
        // Each on-screen frame with Y down moves this time on. Once the phone has left the screen,
        // the phone controls stay blocked until the time has passed, so a Y press made on the
        // phone does not carry over into the game.
        if (frame_pad(state, now).buttons & pad_button::Y)
            p.y_hold_until = now + kPhoneYHoldMs;
    } else if (now >= p.y_hold_until) {
        return;
    }
    for (u32 control : gb::kPhoneHeldControls)
        block_game_control(control);
    // Past this point the hold covers far more of the game, so it needs the app open and chosen on
    // a visible phone.
    if (!on_screen || !state.phone_app_chosen || !p.open)
        return;
    if (key_down(state.keyboard, key::Backspace) || key_down(state.keyboard, key::Escape) ||
        (frame_pad(state, now).buttons & pad_button::B)) {
        // While a back button is down, and for the grace time after, the blanket hold is left out
        // so that the game can see the press. controls_held_tick stays unset then, and other holds
        // may still be made this frame.
        p.back_grace_until = now + kPhoneBackGraceMs;
    } else if (now >= p.back_grace_until) {
        for (u32 control : gb::kPhoneBlanketControls)
            block_game_control(control);
        // Other holds of this frame (another mod's menu) are then not made.
        state.controls_held_tick = state.ticks;
    }
}

void phone_shutdown(RuntimeState& state, u64 now) {
    if (!state.phone_app)
        return;
    PhoneState& p = state.phone;
    // Comes before the setup test and the surface teardown, so the app gets its on_close while the
    // surface is still there.
    if (p.open)
        close_app(state, now);
    if (!p.setup_done)
        return;
    p.setup_done = false;
    SurfaceCells& cells = surface_cells();
    // Both cells change before the hooks are removed, so a draw that begins meanwhile can already
    // see the new values.
    cells.shutting_down.store(true);
    cells.draw.store(false);
    // A draw still running after the wait may read the mapping: it then stays mapped.
    if (surface_remove_draw_hooks() && !surface_wait_for_draws()) {
        // Takes the place of surface_close on this path: the surface is marked inactive and
        // nothing is unmapped. When surface_remove_draw_hooks returns false there is no wait, and
        // the surface is closed below.
        cells.active.store(false, std::memory_order_release);
        return;
    }
    surface_close();
}

} // namespace ormel
