/*
 * Feeds speech requests to the board kept in state.speech and decides each frame whether this mod
 * draws it. Admission and the frame's upkeep work on the same board, and the requests that upkeep
 * and emptying hand back go to drop_speech_requests.
 */
#include "ormel/speech/speech_lines.h"

#include "ormel-rt/host/log.h"
#include "ormel/events/speech_request.h"
#include "ormel/runtime.h"
#include "ormel/speech/board.h"
#include "ormel/speech/speech_host.h"

namespace ormel {

void admit_speech_request(RuntimeState& state, const SpeechRequest& request, std::string_view sender, u64 now) {
    if (!state.settings.speech_enabled)
        return;
    SpeechState& speech = state.speech;
    // Lines start on admission, so the minimum is the setting's now, not the last upkeep's.
    speech.board.min_secs = state.settings.speech_secs;
    std::optional<LineFate> fate = admit_speech_request(speech.board, request, sender, now,
                                                        state.settings.speech_ambient);
    // take_speech_log_line is asked last, so it is called only for a request that got a fate while
    // this mod hosts.
    if (fate && speech.host.hosts && take_speech_log_line(speech))
        log_fmt("speech: line from {} on ped {:#x}/{}: {}", sender, request.entity, request.handle,
                fmt_line_fate(*fate));
}

bool speech_lines_frame(RuntimeState& state, u64 now) {
    SpeechState& speech = state.speech;
    if (!speech.host.decided || now >= speech.host.next_check) {
        // ctx lives only in this block, so the context is no longer borrowed when the upkeep runs.
        auto ctx = state.context.borrow();
        check_speech_host(speech.host, ctx->bus, ctx->mod_id, now);
    }
    drop_speech_requests(speech_board_upkeep(speech.board, now, state.settings.speech_secs));
    if (speech.host.hosts && state.settings.speech_enabled)
        return true;
    drop_speech_requests(take_waiting_speech_lines(speech.board));
    return false;
}

void unload_speech_lines(RuntimeState& state) { drop_speech_requests(take_waiting_speech_lines(state.speech.board)); }

} // namespace ormel
