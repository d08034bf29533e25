// Turning this frame's keyboard and pad into the open menu's keys: pad repeat
// and bounce, the pad source the menu follows, the chord held back, and one press
// counted once when keyboard and pad both report it.
#pragma once

#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/keys/keys.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/menu/menu_host.h"

namespace ormel {

// Pad inputs that counted as presses this frame, in input order.
using PadPresses = SmallKeyList<kPadInputCount>;

inline constexpr u64 kPadFirstRepeatMs = 350;
inline constexpr u64 kPadRepeatMs = 90;
inline constexpr u64 kPadBounceMs = 49;
inline constexpr u64 kPadSourceWaitMs = 120;
inline constexpr u64 kKeySlotGuardMs = 120;

// Held D-pad directions and the shoulders repeat, after a first press; a release
// and press again within the bounce time is no press.
PadPresses pad_repeat_presses(PadRepeatState& repeat, const PadState& reading, u64 now);
// Every input active now counts as held, none of them repeating.
void prime_pad_repeat(PadRepeatState& repeat, const PadState& reading);

// The pad reading the menu follows this frame (buttons held since the menu opened
// are taken out until they are released).
PadState menu_pad_state(MenuHost& host, const PadReadings& readings, u64 now);

// The pad menu's chord does not act inside the menu until each of its buttons was
// released.
void hold_back_chord(MenuHost& host, PadState& reading, u16 chord);

// What is held now does not act: used when a menu or the text prompt opens.
void update_menu_input(MenuHost& host, const KeySnapshot& keys, const PadReadings& readings, u16 chord, u64 now);

// The open host's keys of this frame, appended to its key queue.
void take_menu_input(MenuHost& host, const KeySnapshot& keys, const PadReadings& readings, u16 chord, u64 now);

} // namespace ormel
