// The phone app's per-frame driving: setup, the app/stock choice, open and close,
// navigation commands, page messages, the app's tick; the hold on the game's
// controls while the phone is up; shutdown at unload.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

inline constexpr u64 kPhoneOnScreenMs = 250;
inline constexpr u64 kPhoneHeaderMs = 150;
inline constexpr u64 kPhoneTickMs = 250;
inline constexpr u64 kPhoneYHoldMs = 650;
inline constexpr u64 kPhoneBackGraceMs = 500;
inline constexpr u32 kPhoneMessagesPerFrame = 16;

// The game drew the phone's render target within the last 250 ms.
bool phone_on_screen(u64 now);

// One frame of the phone app; nothing without a registered app.
void phone_phase(RuntimeState& state, u64 now);

// The hold on the game's controls while the phone is up; after the menus' input
// step, which holds every control itself in the frames a menu owns the input.
void phone_control_hold(RuntimeState& state, u64 now);

// At unload: the open app is closed, then the hooks and the mapping go.
void phone_shutdown(RuntimeState& state, u64 now);

} // namespace ormel
