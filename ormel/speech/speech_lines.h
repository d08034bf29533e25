// The speech lines' runtime side: the events pump's admission, the host choice and
// the board upkeep at the start of the tick's speech phase, and unload.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;
struct SpeechRequest;

// A decoded "ormel.speech" request from `sender` (this mod's id for its own
// queue); dropped while speech.enabled is off. The host logs each Say's fate.
void admit_speech_request(RuntimeState& state, const SpeechRequest& request, std::string_view sender, u64 now);

// First in the speech phase: the host check when due, then the board upkeep.
// Answers whether this mod draws the board this frame (it hosts and speech is on);
// when not, the board has been emptied.
bool speech_lines_phase(RuntimeState& state, u64 now);

// Every line taken off the board, its game subtitle taken down.
void unload_speech_lines(RuntimeState& state);

} // namespace ormel
