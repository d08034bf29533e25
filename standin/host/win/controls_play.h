// The mod's controls played on the game's own pad in the stand-in game, shared by the
// controls' Wine scenario and the demo's controls step: a pad held, or tapped for less than
// the pad shortcuts' 50 ms, long enough in real time for the mod's latch thread to see it.
#pragma once

#include <cstdint>

#include "standin/host/win/demo/demo_play.h"

namespace winhost {

// The game's pad 0 holds these buttons of its own record (standin::layout::pads::button;
// 0: at rest), and `real_ms` of real time pass for the latch thread to sample it.
void hold_game_pad(DemoPlay& play, std::uint32_t record_buttons, unsigned real_ms = 40);

// Down for 30 ms of real time while no frame runs, then up, then 100 ms of play: the
// shortcuts never see the button down themselves, only the press the thread latched.
void tap_game_pad(DemoPlay& play, std::uint32_t record_buttons);

} // namespace winhost
