// What the boss says: his yes and no to a request, asking the driver for news, and the
// boarding, take-the-wheel and bail-out moments. Only the two playable characters speak.
#pragma once

#include <span>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "vellmark/state/crew_request.h"

namespace ormel {

struct ModState;

namespace boss_event {
inline constexpr u8 kYes = 0; // by request kind
inline constexpr u8 kNo = 1;  // Recruit, or any other kind
inline constexpr u8 kAskDriver = 2;
inline constexpr u8 kBoard = 3;
inline constexpr u8 kTakeWheel = 4;
inline constexpr u8 kNoLandingZone = 5;
inline constexpr u8 kBailOut = 6;
} // namespace boss_event

// The lines of one event for character 0 or 1; empty for another event or character.
std::span<const std::string_view> boss_event_lines(u8 event, RequestKind kind, u32 character);

// The boss says one line of the event through the crew's speech; false when nothing was
// said (another character, no player, speech off, an unknown event).
bool crew_event_line(ModCell& context, u64 now, ModState& state, u8 event, RequestKind kind);

} // namespace ormel
