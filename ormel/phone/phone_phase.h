// The phone app's per-frame driving: setup, the app/stock choice, open and close,
// navigation commands, page messages, the app's tick; the hold on the game's
// controls while the phone is up; shutdown at unload.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/surface/cells.h"
#include "ormel/runtime.h"

namespace ormel {

inline constexpr u64 kPhoneOnScreenMs = 250;
inline constexpr u64 kPhoneHeaderMs = 150;
inline constexpr u64 kPhoneTickMs = 250;
inline constexpr u64 kPhoneYHoldMs = 650;
inline constexpr u64 kPhoneBackGraceMs = 500;
inline constexpr u32 kPhoneMessagesPerFrame = 16;

// The game drew the phone's render target within the last 250 ms.
inline bool phone_on_screen(u64 now) {
    const u64 drew = surface_cells().last_drew_ms.load(std::memory_order_relaxed);
    // The render thread's clock may run a little ahead of the frame's.
    return drew != 0 && (drew >= now || now - drew < kPhoneOnScreenMs);
}

void phone_phase_work(RuntimeState& state, u64 now);
void phone_control_hold_work(RuntimeState& state, u64 now);

// One frame of the phone app; nothing without a registered app. Inline, as most
// frames only find the phone put away with nothing open or due.
inline void phone_phase(RuntimeState& state, u64 now) {
    if (!state.phone_app || (now < state.phone.idle_until && !phone_on_screen(now)))
        return;
    phone_phase_work(state, now);
}

// The hold on the game's controls while the phone is up (and 650 ms after pad Y was
// down on it); after the menus' input step, which holds every control itself in the
// frames a menu owns the input.
inline void phone_control_hold(RuntimeState& state, u64 now) {
    if (!state.phone_app || (now >= state.phone.y_hold_until && !phone_on_screen(now)))
        return;
    phone_control_hold_work(state, now);
}

// At unload: the open app is closed, then the hooks and the mapping go.
void phone_shutdown(RuntimeState& state, u64 now);

} // namespace ormel
