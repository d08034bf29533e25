// The speech lines' runtime side: the events pump's admission, the host choice and
// the board upkeep at the start of the tick's speech phase, and unload.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/runtime.h"

namespace ormel {

struct SpeechRequest;

// A decoded "ormel.speech" request from `sender` (this mod's id for its own
// queue); dropped while speech.enabled is off. The host logs each Say's fate.
void admit_speech_request(RuntimeState& state, const SpeechRequest& request, std::string_view sender, u64 now);

// The host check and the board upkeep; speech_lines_phase calls it when there is
// something to do.
bool speech_lines_frame(RuntimeState& state, u64 now);

// First in the speech phase: the host check when due, then the board upkeep.
// Answers whether this mod draws the board this frame (it hosts and speech is on);
// when not, the board has been emptied. Inline so that the idle frame (an empty
// board, no check due; the first check is due at once) costs a few loads.
inline bool speech_lines_phase(RuntimeState& state, u64 now) {
    const SpeechState& speech = state.speech;
    if (speech.board.speakers.empty() && now < speech.host.next_check) [[likely]]
        return speech.host.hosts && state.settings.speech_enabled;
    return speech_lines_frame(state, now);
}

// Every line taken off the board, its game subtitle taken down.
void unload_speech_lines(RuntimeState& state);

} // namespace ormel
