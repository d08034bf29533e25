// The stand-in world the high-risk op's Wine scenario and the demo's high-risk step play
// in, set up in one place: The Yacht Job under way in the saved store, as its launch left it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "standin/game/game.h"
#include "standin/host/win/demo/demo_play.h"

namespace winhost {

// The Yacht Job launched at job minute `start_min` for 480 minutes with the bribe, the
// Elite Unit and the Sea Heli bought; 14 soldiers in the roster (Rico, Kilo, ...; the
// first 6 elite), the ids of `committed` (12 of them, in that order) out until its end;
// `store_lines` adds the store's other keys. The boss at (100, 200, 10), the game clock at
// `hour`:00. The DLL is mapped and linked; false when it did not map.
bool set_up_yacht_job_under_way(DemoPlay& play, std::string_view store_lines, std::uint64_t start_min,
                                std::string_view committed, std::uint32_t hour);

// The notification that told the op's outcome (succeeded or failed), or empty.
std::string yacht_job_outcome(const standin::Game& game);

} // namespace winhost
