// What a mod calls to make a ped say a line: its styles, the line itself and the
// speech event that carries it to the speech host.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/speech/board.h"

namespace ormel {

struct SpeechRequest;

inline constexpr u32 kSpeechDefaultColour = 0x9FC3EA;
// Speech events a mod may send in one 1000 ms window.
inline constexpr u32 kSpeechEventsPerWindow = 12;
inline constexpr u64 kSpeechWindowMs = 1000;

// Adds the style, or replaces the style of the same name where it stands.
void define_style(ModContext& ctx, SpeechStyle style);

// Checks and completes the line (style, duration, size, colour, icon) and sends it
// as a Say. EntityGone when `ped` no longer names the live ped it was made for.
Status say_line(ModContext& ctx, u64 now, const Ped& ped, std::string_view text, const SayOptions& options = {});

// Sends the request as "ormel.speech": on the bus ring while the mod holds a slot,
// else into its own event queue. Busy past 12 requests in a 1000 ms window.
Status send_speech_event(ModContext& ctx, u64 now, const SpeechRequest& request);

} // namespace ormel
