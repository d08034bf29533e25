// The one way every crew line is said: the speech style "crew", long lines cut into
// chunks that fit a bubble, and the queue that plays the chunks one after another
// over the speaker. Game thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/state/talk_state.h"

namespace ormel {

inline constexpr std::string_view kCrewStyle = "crew";
inline constexpr i32 kCrewStyleIcon = 0x2605; // the star
inline constexpr u32 kCrewDarkColourGrey = 0xB8B8C0;
inline constexpr u32 kCrewStockColour = 0xE8A33D;
// Characters, not bytes: one bubble chunk.
inline constexpr usize kCrewChunkChars = 74;
inline constexpr float kCrewSpeechRange = 30.0f;
inline constexpr u64 kCrewChunkGapMs = 400;

// The two bytes every crew line hands the framework's speech: the line's priority
// (0 ambient) and its display mode (0 automatic, 2 subtitle).
struct SpeechEvent {
    u8 priority = 0;
    u8 mode = 0;
};

// The bubble colour of gang colour `index`: the gang colour when it is bright enough to
// read, else grey; amber for stock paint and indexes past the table.
u32 crew_speech_colour(u8 index);

// UTF-8 characters (a byte that is not valid UTF-8 counts as one).
usize utf8_chars(std::string_view text);

// 55 ms per character, within 3000 and 6200 ms.
u64 subtitle_duration_ms(std::string_view text);

// The line trimmed and cut into chunks of at most 74 characters, each at the best
// break in its window: a sentence, then a clause, then a blank, else the window's end.
std::vector<std::string> split_speech_chunks(std::string_view text);

// Says one chunk now over the speaker (when `speak`) and shows it as a subtitle (when
// `subtitle`); counts and logs what the framework made of it. True when said.
bool speak_chunk(ModCell& context, u64 now, TalkState& talk, bool speak, const Handle& speaker, std::string_view name,
                 std::string_view text, SpeechEvent event, bool subtitle);

// The speaker is alive, sits in the required vehicle when one is given, and with the
// distance check is within 30 m of the boss and within `range`.
bool speaker_in_range(const Handle& speaker, const std::optional<Handle>& vehicle, bool distance_check, float range);

// The speaker's queued lines go; so does the current speaker's wait, and the ride
// dialogue when it is the ride driver.
void drop_lines_of_speaker(TalkState& talk, const Handle& speaker);

// A crew line: a short one said at once when nothing plays, else queued in chunks.
// Nothing with speech off. True when said or queued.
bool say_crew_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker, std::string_view name,
                   std::string_view text, SpeechEvent event);

// The line in chunks: the first said now when nothing plays, the others queued (a new
// line is dropped while 24 wait). With a required vehicle or the distance check, a
// speaker out of range has his lines dropped instead. True when said or queued.
bool queue_long_line(ModCell& context, u64 now, TalkState& talk, bool speak, const Handle& speaker,
                     std::string_view name, std::string_view text, SpeechEvent event, bool subtitle,
                     const std::optional<Handle>& vehicle, bool distance_check);

// The prompt task's step: the next queued chunk once the last one has had its time.
void pump_speech_queue(ModCell& context, u64 now, TalkState& talk, bool speech);
// The same on the mod's state, borrowed for the step.
void pump_crew_speech_queue(const CallCtx& ctx, ModStateCell& state, u64 now);

} // namespace ormel
