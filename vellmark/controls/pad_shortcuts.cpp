// The 50 ms pad shortcuts: pull over during a ride (X or Space), ask the driver for news
// (D-pad down), answer a crew request (D-pad right yes, left no), and the controller chord
// that opens the mod's menu. Presses come from the latch thread's word (so a quick tap
// between two runs still counts) and from the rising edges the task sees itself.
#include "vellmark/controls/pad_shortcuts.h"

#include "ormel-rt/host/log.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "vellmark/controls/controls.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

constexpr u64 kShortcutsPeriodMs = 50;
constexpr u64 kChordHoldMs = 350;
constexpr u64 kChordReopenMs = 600;
constexpr u8 kVkSpace = 0x20;
constexpr u16 kPullOver = pad_button::X | latch_bit::kSpace;
// Every button any chord is made of: taken at every run, so that a press latched while
// the chord is not looked at (a menu open, the chord off) never completes one later.
constexpr u16 kChordButtons = pad_button::DPadUp | pad_button::LB | pad_button::RB;

u16 chord_mask(PadChord chord) {
    switch (chord) {
    case PadChord::LbUp: return pad_button::LB | pad_button::DPadUp;
    case PadChord::RbUp: return pad_button::RB | pad_button::DPadUp;
    case PadChord::LbRb: return pad_button::LB | pad_button::RB;
    case PadChord::Off: break;
    }
    return 0;
}

u16 game_pad_buttons() {
    const PadReading pad = game_pad_state();
    return pad.present() ? static_cast<u16>(pad.buttons & ~latch_bit::kKeys) : u16{0};
}

bool space_down() {
    KeyCodeSet codes;
    codes.add(kVkSpace);
    bool focused = false;
    return keyboard_snapshot(codes, focused).vk_down(kVkSpace);
}

void log_failure(std::string_view what, const Status& answer) {
    if (answer.is_error())
        log_fmt("vellmark: {}: {}", what, answer.error());
}

// Whether the chord counts this run, and the hold it needs.
struct ChordReading {
    bool counts = false;
    u64 hold_ms = 0;
};

ChordReading read_chord(PadChord chord, u16 held, u16 latched) {
    const u16 mask = chord_mask(chord);
    const bool both_held = (held & mask) == mask;
    if (chord == PadChord::LbRb)
        return {both_held, kChordHoldMs};
    // A shoulder held or latched with D-pad up latched: a quick tap of up counts.
    const u16 shoulder = mask & static_cast<u16>(~pad_button::DPadUp);
    const bool tapped = ((held | latched) & shoulder) != 0 && (latched & pad_button::DPadUp) != 0;
    return {both_held || tapped, 0};
}

[[gnu::noinline]] void controller_chord(const CallCtx& ctx, ModStateCell& cell, PadChord chord, u64 now) {
    const u16 latched = take_latched_presses(kChordButtons);
    if (chord == PadChord::Off || ctx.context.menu_open || ctx.context.borrow_shared()->open_menu_request)
        return;
    const PadPoll pads = poll_pads(now);
    const u16 held = pads.state.buttons | pads.bus_buttons | game_pad_buttons() | latch_current_word();
    const ChordReading reading = read_chord(chord, held, latched & chord_mask(chord));
    {
        auto s = cell.borrow();
        if (!reading.counts) {
            s->chord_hold_since.reset();
            s->chord_fired = false;
            return;
        }
        if (s->chord_fired)
            return;
        if (!s->chord_hold_since)
            s->chord_hold_since = now;
        if (now - std::min(now, *s->chord_hold_since) < reading.hold_ms)
            return;
        if (s->chord_last_open_ms != 0 && now - std::min(now, s->chord_last_open_ms) < kChordReopenMs)
            return;
        s->chord_fired = true;
        s->chord_last_open_ms = now;
    }
    log_fmt("vellmark: controller menu hotkey ({}) -> opening menu", pad_chord_text(chord, resolve_prompt_style(ctx)));
    ctx.context.borrow()->open_menu_request = true;
}

} // namespace

TimerAnswer pad_shortcuts_task(const CallCtx& ctx, const SharedModState& state, u64 now) {
    ModStateCell& cell = state.cell();
    bool chat = false;
    bool stop = false;
    bool request = false;
    PadChord chord = PadChord::Off;
    {
        auto s = cell.borrow_shared();
        chat = !s->ride_chat.driver.empty() && now < s->ride_chat.window_end_ms && s->talks_left > 0;
        stop = !s->pull_over.name.empty() && now < s->pull_over.until_ms;
        request = s->request_prompt_up;
        chord = s->pad_menu_chord;
    }
    // Taken on every run: a press with nothing to do is dropped, not kept for later.
    const u16 taken = take_latched_presses(latch_bit::kShortcuts);
    const bool any = chat || stop || request;
    u16 word = 0;
    if (any) {
        word = game_pad_buttons();
        if (stop && space_down())
            word |= latch_bit::kSpace;
    }
    u16 presses = 0;
    {
        auto s = cell.borrow();
        if (any)
            presses = taken | static_cast<u16>(word & ~s->pad_prev);
        s->pad_prev = word;
    }
    if (stop && (presses & kPullOver) != 0) {
        log_line("vellmark: ride: Pull over & stop triggered");
        log_failure("ride: pull over", pull_over_ride(ctx, cell));
    }
    if (chat && (presses & pad_button::DPadDown) != 0) {
        log_line("vellmark: ride: D-pad down (game pad device)");
        log_failure("ride: ask the driver", ask_driver_to_talk(ctx, state));
    }
    if (request && (presses & pad_button::DPadRight) != 0) {
        log_line("vellmark: request: D-pad right (game pad device)");
        log_failure("request: yes", answer_request_yes(ctx, state));
    } else if (request && (presses & pad_button::DPadLeft) != 0) {
        log_line("vellmark: request: D-pad left (game pad device)");
        log_failure("request: no", answer_request_no(ctx, state));
    }
    controller_chord(ctx, cell, chord, now);
    return TimerAnswer::at(now + kShortcutsPeriodMs);
}

} // namespace ormel
