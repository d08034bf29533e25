/*
 * Speaks crew lines through the framework and spreads long ones over time. say_crew_line speaks a
 * short line at once when nothing is waiting; otherwise queue_long_line splits it, speaks the
 * first chunk if the crew is idle and puts the rest in TalkState's speech_queue. pump_speech_queue
 * has to be called repeatedly: it releases the next chunk once busy_until_ms has passed. Both
 * paths end in speak_chunk, which shows the subtitle, calls the framework and counts the outcome.
 * When a speaker fails a range or vehicle check, that speaker's waiting lines are dropped
 * together.
 */
#include "vellmark/talk/crew_speech.h"

#include <algorithm>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/speech/say.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// Brightness 299 R + 587 G + 114 B below this reads badly on the bubble.
constexpr u32 kReadableBrightness = 60000;
constexpr u64 kCharMs = 55;
constexpr u64 kSubtitleMinMs = 3000;
constexpr u64 kSubtitleMaxMs = 6200;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size test comes first because the subtraction would wrap when the pattern is longer than the
// text.
bool ends_with(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

constexpr std::string_view kEmDash = "\xE2\x80\x94";

// The byte length of the first `chars` characters.
usize prefix_bytes(std::string_view text, usize chars) {
    // Steps by whole characters, so the answer never splits a multi-byte one; a text with fewer
    // characters gives its full size.
    usize i = 0;
    for (usize n = 0; n < chars && i < text.size(); ++n) {
        usize len = 1;
        (void)decode_at(text, i, &len);
        i += len;
    }
    return i;
}

// The position where the last `pattern` starts in `window`, npos for none.
usize last_of(std::string_view window, std::string_view pattern) { return window.rfind(pattern); }

// Where to cut a window: the latest cut of the best kind that lies at least a third in.
usize chunk_cut(std::string_view window) {
    // A third of the window in bytes, rounded up: 100 bytes give 34. A ". " at byte 20 would cut
    // at 22, too early, so the search moves on to clauses instead of leaving a tiny chunk.
    const usize floor = (window.size() + 2) / 3;
    usize best = std::string_view::npos;
    auto consider = [&](std::string_view pattern, usize offset) {
        const usize at = last_of(window, pattern);
        if (at == std::string_view::npos)
            return;
        const usize cut = at + offset;
        if (best == std::string_view::npos || cut > best)
            best = cut;
    };
    // Sentence: after the punctuation and its blank.
    for (std::string_view p : {". ", "! ", "? "})
        consider(p, 2);
    if (best != std::string_view::npos && best >= floor)
        return best;
    // Clause: before a spaced dash, after a semicolon's, colon's or comma's mark.
    best = std::string_view::npos;
    // Offset 0 leaves the dash at the head of the rest, where rest_trimmed removes it: "Wait - no"
    // becomes "Wait" and "no". The marks below use offset 1 and stay with the chunk.
    consider(" \xE2\x80\x94 ", 0);
    consider(" - ", 0);
    for (std::string_view p : {"; ", ": ", ", "})
        consider(p, 1);
    if (best != std::string_view::npos && best >= floor)
        return best;
    const usize blank = window.rfind(' ');
    if (blank != std::string_view::npos && blank >= floor)
        return blank;
    // No usable blank, so the cut falls mid-word at the window's end, which prefix_bytes has put
    // on a character boundary.
    return window.size();
}

// Dashes left hanging at the end go. A chunk of nothing but dashes comes out empty, and
// split_speech_chunks skips it.
std::string_view chunk_trimmed(std::string_view chunk) {
    chunk = trim_white_space(chunk);
    while (ends_with(chunk, kEmDash))
        chunk.remove_suffix(kEmDash.size());
    while (ends_with(chunk, "-"))
        chunk.remove_suffix(1);
    return trim_white_space(chunk);
}

std::string_view rest_trimmed(std::string_view rest) {
    // Repeats until a pass removes nothing, since taking off one dash can uncover a blank and
    // another dash, as in "- - go".
    for (;;) {
        const std::string_view before = rest;
        rest = trim_start(rest);
        while (starts_with(rest, kEmDash))
            rest.remove_prefix(kEmDash.size());
        while (starts_with(rest, "-"))
            rest.remove_prefix(1);
        if (rest.size() == before.size())
            return rest;
    }
}

// The style is passed by name, the same one that register_crew_speech_style defines.
SayOptions crew_options(std::string_view name, SpeechEvent event) {
    SayOptions o;
    o.speaker = std::string(name);
    o.style = std::string(kCrewStyle);
    o.icon = -1;
    o.priority = event.priority;
    o.mode = event.mode;
    return o;
}

void say_queued(ModCell& context, u64 now, TalkState& talk, bool speech, const QueuedLine& line) {
    // A speaker who is gone only turns the speech off; a line marked for a subtitle still shows
    // it, and nothing is counted as refused.
    const bool present = ped_from_handle(line.speaker).has_value();
    (void)speak_chunk(context, now, talk, speech && present, line.speaker, line.speaker_name, line.text,
                      {line.event[0], line.event[1]}, line.subtitle);
}

} // namespace

u32 crew_speech_colour(u8 index) {
    if (!gang_colour_paints(index))
        return kCrewStockColour;
    const GangColour& c = gang_colour(index);
    // The weights add up to 1000, so the threshold equals 60 on the 0 to 255 scale. Pure blue
    // reaches 29070 and is replaced by the grey; pure red reaches 76245 and is kept as 0xFF0000.
    const u32 brightness = 299u * c.r + 587u * c.g + 114u * c.b;
    if (brightness < kReadableBrightness)
        return kCrewDarkColourGrey;
    return (u32{c.r} << 16) | (u32{c.g} << 8) | c.b;
}

void register_crew_speech_style(const CallCtx& ctx, u8 colour) {
    // The colour is worked out at this call, so a changed gang colour needs another call to reach
    // the style.
    define_style(*ctx.context.borrow(),
                 {std::string(kCrewStyle), std::nullopt, kCrewStyleIcon, crew_speech_colour(colour), 1.0f});
}

usize utf8_chars(std::string_view text) {
    usize n = 0;
    for (usize i = 0; i < text.size(); ++n) {
        usize len = 1;
        (void)decode_at(text, i, &len);
        i += len;
    }
    return n;
}

u64 subtitle_duration_ms(std::string_view text) {
    // At 55 ms a character, texts up to 54 characters get the minimum, 100 characters get 5500 ms,
    // and from 113 on the maximum holds.
    return std::clamp<u64>(kCharMs * utf8_chars(text), kSubtitleMinMs, kSubtitleMaxMs);
}

std::vector<std::string> split_speech_chunks(std::string_view text) {
    std::vector<std::string> chunks;
    std::string_view rest = trim_white_space(text);
    // Measured in characters, while the cuts are byte positions. Each cut is at least one byte
    // because chunk_cut's floor is never 0 for a window with text, so the rest shrinks and the
    // loop ends.
    while (utf8_chars(rest) > kCrewChunkChars) {
        const std::string_view window = rest.substr(0, prefix_bytes(rest, kCrewChunkChars));
        const usize cut = chunk_cut(window);
        const std::string_view chunk = chunk_trimmed(rest.substr(0, cut));
        if (!chunk.empty())
            chunks.emplace_back(chunk);
        rest = rest_trimmed(rest.substr(cut));
    }
    if (!rest.empty())
        chunks.emplace_back(rest);
    return chunks;
}

// The subtitle comes before the `speak` test, so it shows even with speech off. True means the
// framework accepted the line.
bool speak_chunk(ModCell& context, u64 now, TalkState& talk, bool speak, const Handle& speaker, std::string_view name,
                 std::string_view text, SpeechEvent event, bool subtitle) {
    if (subtitle)
        (void)show_subtitle(format("{}: {}", name, text), static_cast<u32>(subtitle_duration_ms(text)));
    if (!speak)
        return false;
    // Starts out as an error, so a speaker whose ped can't be resolved takes the refusal path
    // below without a call to the framework.
    Status said = Error::entity_gone(0);
    if (std::optional<Ped> ped = ped_from_handle(speaker))
        said = say_line(*context.borrow(), now, *ped, text, crew_options(name, event));
    if (said.is_error()) {
        // Both counters stop at their maximum instead of wrapping to 0.
        talk.refused = talk.refused == ~u32{0} ? talk.refused : talk.refused + 1;
        log_fmt("vellmark: speech [{}] {} refused: {:?}", name, text, said.error());
        return false;
    }
    talk.spoken = talk.spoken == ~u32{0} ? talk.spoken : talk.spoken + 1;
    log_fmt("vellmark: speech [{}] {}", name, text);
    return true;
}

// A dead or missing speaker fails whatever the other arguments are. The vehicle and distance tests
// are separate, and when both are asked for, both must pass.
bool speaker_in_range(const Handle& speaker, const std::optional<Handle>& vehicle, bool distance_check, float range) {
    const std::optional<Ped> ped = ped_from_handle(speaker);
    if (!ped || !entity_alive(*ped))
        return false;
    if (vehicle) {
        const std::optional<Vehicle> want = vehicle_from_handle(*vehicle);
        Result<std::optional<Vehicle>> in = ped_vehicle(*ped);
        // Being in some vehicle is not enough; it must be the very one the line was meant for.
        if (!want || in.is_error() || !in.value() || !(*in.value() == *want))
            return false;
    }
    if (!distance_check)
        return true;
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return false;
    Result<Vec3> a = ped_position(*ped);
    Result<Vec3> b = ped_position(*boss);
    if (a.is_error() || b.is_error())
        return false;
    const float d2 = math::distance_sq(a.value(), b.value());
    // The smaller limit wins, so a line's own range can tighten the general one but not widen it.
    const float limit = std::min(kCrewSpeechRange, range);
    // A position that is not a number compares false and counts as out of range.
    return d2 <= limit * limit;
}

// Pass a handle that does not live inside `talk`: the erase and the resets would change it before
// the later comparisons.
void drop_lines_of_speaker(TalkState& talk, const Handle& speaker) {
    std::erase_if(talk.speech_queue, [&](const QueuedLine& l) { return l.speaker == speaker; });
    if (talk.speaker && *talk.speaker == speaker) {
        talk.speaker.reset();
        // Ends the wait for the dropped speaker's line, so someone else's queued line can start at
        // once.
        talk.busy_until_ms = 0;
    }
    if (talk.ride_driver && *talk.ride_driver == speaker) {
        talk.ride_queue.clear();
        talk.ride_driver.reset();
    }
}

bool say_crew_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker, std::string_view name,
                   std::string_view text, SpeechEvent event) {
    if (!speech)
        return false;
    // An empty queue is not enough, as the last chunk taken from it may still be running; until
    // then new lines wait behind it to keep their order. This direct path leaves busy_until_ms
    // alone, so a second short line in the same step is also spoken directly.
    if (utf8_chars(trim_white_space(text)) <= kCrewChunkChars && talk.speech_queue.empty() && now >= talk.busy_until_ms)
        return speak_chunk(context, now, talk, true, speaker, name, text, event, false);
    return queue_long_line(context, now, talk, true, speaker, name, text, event, false, std::nullopt, false);
}

bool queue_long_line(ModCell& context, u64 now, TalkState& talk, bool speak, const Handle& speaker,
                     std::string_view name, std::string_view text, SpeechEvent event, bool subtitle,
                     const std::optional<Handle>& vehicle, bool distance_check) {
    std::vector<std::string> chunks = split_speech_chunks(text);
    if (chunks.empty())
        return false;
    // Failing here also discards what this speaker already had waiting, not just the new text.
    if ((vehicle || distance_check) && !speaker_in_range(speaker, vehicle, distance_check, kCrewSpeechRange)) {
        drop_lines_of_speaker(talk, speaker);
        return false;
    }
    // Copies the name and takes over the chunk, since the entry outlives the caller's views.
    auto queued = [&](std::string chunk) {
        QueuedLine l;
        l.vehicle = vehicle;
        l.speaker_name = std::string(name);
        l.text = std::move(chunk);
        l.distance_check = distance_check;
        l.range = kCrewSpeechRange;
        l.speaker = speaker;
        l.subtitle = subtitle;
        l.event[0] = event.priority;
        l.event[1] = event.mode;
        return l;
    };
    usize first = 0;
    bool said = false;
    if (!talk.speech_queue.empty() || now < talk.busy_until_ms) {
        if (talk.speech_queue.size() >= kCrewSpeechChunksMax)
            return false;
    } else {
        said = speak_chunk(context, now, talk, speak, speaker, name, chunks[0], event, subtitle);
        // Set even when the speech was refused, so the remaining chunks keep their pace. At now =
        // 10000 an 80-character chunk lasts 4400 ms, and the next may start at 14400 plus the gap.
        talk.busy_until_ms = now + subtitle_duration_ms(chunks[0]) + kCrewChunkGapMs;
        talk.speaker = speaker;
        first = 1;
    }
    const bool queued_any = first < chunks.size();
    for (usize i = first; i < chunks.size(); ++i)
        talk.speech_queue.push_back(queued(std::move(chunks[i])));
    // Said or queued: a lone chunk the speech refused is neither.
    return said || queued_any;
}

void pump_speech_queue(ModCell& context, u64 now, TalkState& talk, bool speech) {
    // Speaks at most one line a call. Only a dropped line goes round again, and as each turn
    // removes an entry, the loop ends.
    while (!talk.speech_queue.empty() && now >= talk.busy_until_ms) {
        // Taken out of the queue before the checks, because drop_lines_of_speaker erases from that
        // queue and is given this line's speaker.
        QueuedLine line = std::move(talk.speech_queue.front());
        talk.speech_queue.erase(talk.speech_queue.begin());
        if ((line.vehicle || line.distance_check) &&
            !speaker_in_range(line.speaker, line.vehicle, line.distance_check, line.range)) {
            log_fmt("vellmark: cancelled queued driver dialogue for {} (removed or > {:.0} m away)", line.speaker_name,
                    line.range);
            drop_lines_of_speaker(talk, line.speaker);
            continue;
        }
        talk.busy_until_ms = now + subtitle_duration_ms(line.text) + kCrewChunkGapMs;
        talk.speaker = line.speaker;
        say_queued(context, now, talk, speech, line);
        return;
    }
}

void pump_crew_speech_queue(const CallCtx& ctx, ModStateCell& state, u64 now) {
    // The one borrow of the state for this step; the pump below gets only the borrowed talk part
    // and never the cell.
    auto s = state.borrow();
    if (s->talk.speech_queue.empty())
        return;
    pump_speech_queue(ctx.context, now, s->talk, s->speech);
}

} // namespace ormel
