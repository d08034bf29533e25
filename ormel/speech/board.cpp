/*
 * Decides which line each speaker shows and when. A request is first brought within limits, then
 * it starts at once, waits in the speaker's queue, interrupts a less important line or is dropped
 * with a reason. Upkeep ends lines whose time is over and starts waiting ones after a pause.
 * Entity and handle together identify a speaker, and times are milliseconds on the clock passed as
 * `now`. Functions that answer shown lines leave their subtitles up, so the caller has to pass the
 * lines on to be taken down.
 */
#include "ormel/speech/board.h"
#include "ormel/speech/subtitle_takedown.h"

#include <algorithm>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/fnv1a.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/events/speech_request.h"

namespace ormel {

namespace {

constexpr usize kSpeechTextMax = 280;
constexpr usize kSpeakerNameMax = 40;

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx): "é" is the
// bytes C3 A9 and counts as one.
usize char_count(std::string_view text) {
    usize n = 0;
    for (char c : text)
        n += (static_cast<u8>(c) & 0xC0) != 0x80;
    return n;
}

// Another copy's request: texts cut to what a sender may send, the size kept to
// what a line may have.
BoardLine line_of(const SpeechRequest& r, std::string_view sender) {
    BoardLine l;
    l.text = cut_at_char_boundary(r.text, kSpeechTextMax);
    l.speaker = cut_at_char_boundary(r.speaker, kSpeakerNameMax);
    l.sender = sender;
    l.entity = r.entity;
    l.handle = r.handle;
    l.icon = r.icon;
    l.colour = r.colour & 0xFFFFFF;
    // Finiteness is tested first because clamp lets a NaN through. A NaN size becomes 1.0, while
    // 9.0 becomes 2.0. A duration that is not finite becomes 0, which later means that the text's
    // length decides.
    l.size = math::finite(r.size) ? std::clamp(r.size, 0.5f, 2.0f) : 1.0f;
    l.duration = math::finite(r.duration) ? r.duration : 0.0f;
    l.mode = r.mode <= 2 ? r.mode : 0;
    l.priority = std::min<u8>(r.priority, 3);
    return l;
}

std::optional<usize> speaker_of(const SpeechBoard& board, u64 entity, u32 handle) {
    for (usize i = 0; i < board.speakers.size(); ++i)
        if (board.speakers[i].entity == entity && board.speakers[i].handle == handle)
            return i;
    return std::nullopt;
}

bool idle(const Speaker& s) { return !s.shown && s.queue.empty(); }

// Expired memories have to be removed before this call, as expiry is not looked at here. Waiting
// lines are compared separately because a text is remembered only once its line starts.
bool said_lately(const Speaker& s, std::string_view text, u32 hash) {
    for (const RememberedText& r : s.remembered)
        if (r.hash == hash)
            return true;
    if (s.shown && s.shown->line.text == text)
        return true;
    for (const BoardLine& q : s.queue)
        if (q.text == text)
            return true;
    return false;
}

void forget_expired(Speaker& s, u64 now) {
    std::erase_if(s.remembered, [now](const RememberedText& r) { return r.expiry <= now; });
}

// Keeps the queue sorted by priority, highest first, with equals in order of arrival. A full queue
// gives up its last line only to a more important one: if 3, 2, 1 is full, a new 2 pushes out the
// 1 and leaves 3, 2, 2, while a new 1 is dropped.
LineFate queue_line(Speaker& s, BoardLine line) {
    if (s.queue.size() >= kSpeechQueueMax) {
        if (s.queue.back().priority >= line.priority)
            return LineFate::dropped("the ped's queue is full");
        s.queue.pop_back();
    }
    usize at = 0;
    while (at < s.queue.size() && s.queue[at].priority >= line.priority)
        ++at;
    speech_board_insert(s, at, std::move(line));
    return {LineFate::Kind::Queued, {}};
}

// Priority 0 marks an ambient line, which has to fit in without disturbing others: it does not
// interrupt, does not push out another speaker and is dropped while its own speaker is busy or
// talked lately. Other lines may do the first two and can wait in the queue.
LineFate admit_say(SpeechBoard& board, BoardLine line, u64 now, bool ambient_on) {
    const bool ambient = line.priority == 0;
    std::optional<usize> found = speaker_of(board, line.entity, line.handle);
    if (ambient) {
        if (!ambient_on)
            return LineFate::dropped("ambient lines are off");
        // The gap holds for the whole board, not for one speaker.
        if (board.last_ambient_start && now < *board.last_ambient_start + kSpeechAmbientGapMs)
            return LineFate::dropped("another ambient line just started");
        if (!found && board.speakers.size() >= kSpeakersMax)
            return LineFate::dropped("too many speakers");
    }
    if (!found) {
        if (board.speakers.size() >= kSpeakersMax) {
            // Room is made by removing the first speaker with nothing shown or waiting. Its memory
            // of recent texts and its pause go with it.
            auto it = std::find_if(board.speakers.begin(), board.speakers.end(), idle);
            if (it == board.speakers.end())
                return LineFate::dropped("too many speakers");
            speech_board_remove(board, static_cast<usize>(it - board.speakers.begin()));
        }
        Speaker s;
        s.entity = line.entity;
        s.handle = line.handle;
        board.speakers.push_back(std::move(s));
        found = board.speakers.size() - 1;
    }
    const usize index = *found;
    // The reference stays valid to the end, since no speaker is added or removed after this point.
    Speaker& s = board.speakers[index];
    forget_expired(s, now);
    if (said_lately(s, line.text, fnv1a32(line.text)))
        return LineFate::dropped("the ped just said that");
    if (!ambient) {
        if (s.shown) {
            // Equal priority waits its turn: a 2 interrupts a shown 1, but queues behind a shown
            // 2.
            if (s.shown->line.priority >= line.priority)
                return queue_line(s, std::move(line));
            speech_enqueue_line(board, index, std::move(line), now);
            return {LineFate::Kind::Interrupted, {}};
        }
        // Nothing is shown but lines are waiting, so the new one takes its place by priority
        // instead of overtaking them.
        if (!s.queue.empty())
            return queue_line(s, std::move(line));
    } else if (!idle(s) || now < s.talked_lately_until) {
        return LineFate::dropped("the ped talked lately");
    }
    if (now < s.next_start)
        return queue_line(s, std::move(line));
    speech_enqueue_line(board, index, std::move(line), now);
    return {LineFate::Kind::Started, {}};
}

// Removes only this sender's lines. What other senders have waiting stays and may start once the
// pause is over.
void clear_mod(SpeechBoard& board, std::string_view sender, u64 now) {
    std::vector<ShownLine> taken;
    for (Speaker& s : board.speakers) {
        std::erase_if(s.queue, [sender](const BoardLine& l) { return l.sender == sender; });
        if (s.shown && s.shown->line.sender == sender) {
            taken.push_back(std::move(*s.shown));
            s.shown.reset();
            s.next_start = now + kSpeechPauseMs;
        }
    }
    drop_speech_requests(std::move(taken));
}

} // namespace

std::string fmt_line_fate(const LineFate& fate) {
    switch (fate.kind) {
    case LineFate::Kind::Started: return "Started";
    case LineFate::Kind::Queued: return "Queued";
    case LineFate::Kind::Interrupted: return "Interrupted";
    case LineFate::Kind::Dropped: break;
    }
    std::string out = "Dropped(\"";
    out += fate.reason;
    out += "\")";
    return out;
}

std::string_view fmt_speech_mode(SpeechMode mode) {
    switch (mode) {
    case SpeechMode::Undecided: return "Undecided";
    case SpeechMode::Bubble: return "Bubble";
    case SpeechMode::Subtitle: return "Subtitle";
    case SpeechMode::Hidden: return "Hidden";
    }
    return "Undecided";
}

// Answers whether one more line may be logged and counts it when so. The count is not lowered
// here, so after `kSpeechLogMax` grants the answer stays false.
bool take_speech_log_line(SpeechState& speech) {
    if (speech.log_lines >= kSpeechLogMax)
        return false;
    ++speech.log_lines;
    return true;
}

std::optional<LineFate> admit_speech_request(SpeechBoard& board, const SpeechRequest& request, std::string_view sender,
                                             u64 now, bool ambient_on) {
    switch (request.kind) {
    case SpeechRequest::Kind::Say: return admit_say(board, line_of(request, sender), now, ambient_on);
    case SpeechRequest::Kind::Clear:
        // Clear empties the speaker's queue whoever sent the lines, unlike ClearMod, which goes by
        // sender.
        if (std::optional<ShownLine> line = finish_speech_line(board, request.entity, request.handle, now)) {
            std::vector<ShownLine> taken;
            taken.push_back(std::move(*line));
            drop_speech_requests(std::move(taken));
        }
        return std::nullopt;
    case SpeechRequest::Kind::ClearMod: clear_mod(board, sender, now); return std::nullopt;
    }
    return std::nullopt;
}

void speech_enqueue_line(SpeechBoard& board, usize index, BoardLine line, u64 now) {
    Speaker& s = board.speakers[index];
    // Without a duration the text decides: 1.5 s plus 0.055 s per character, kept within 2 and 9
    // s. 40 characters give 3.7 s, 4 give 2 s and 200 give 9 s. The board's minimum can then raise
    // this or a given duration, and the last clamp holds for both.
    double secs = line.duration > 0
                      ? line.duration
                      : std::min(9.0, std::max(2.0, 1.5 + 0.055 * static_cast<double>(char_count(line.text))));
    if (board.min_secs > secs)
        secs = board.min_secs;
    secs = std::clamp(secs, 0.5, 30.0);
    forget_expired(s, now);
    // The hash, like the length above and the priority below, has to be read before `line` is
    // moved into the shown line.
    s.remembered.push_back({fnv1a32(line.text), now + kSpeechMemoryMs});
    // An interrupted line is overwritten below, so its subtitle has to go while the line still
    // exists.
    if (s.shown)
        take_down_speech_subtitle(*s.shown);
    const bool ambient = line.priority == 0;
    ShownLine shown;
    shown.line = std::move(line);
    shown.start = now;
    // The cast cuts off fractions, so half a millisecond is added to round: 12 characters give
    // 2.16 s and end at `now` + 2160 even if the product falls just short.
    shown.end = now + static_cast<u64>(secs * 1000.0 + 0.5);
    s.shown = std::move(shown);
    if (ambient)
        board.last_ambient_start = now;
}

std::optional<ShownLine> finish_speech_line(SpeechBoard& board, u64 entity, u32 handle, u64 now) {
    std::optional<usize> index = speaker_of(board, entity, handle);
    if (!index)
        return std::nullopt;
    Speaker& s = board.speakers[*index];
    // Waiting lines go even when nothing is shown and the answer is empty.
    s.queue.clear();
    if (!s.shown)
        return std::nullopt;
    std::optional<ShownLine> out = std::move(s.shown);
    // A moved-from optional still counts as holding a value; without the reset the speaker would
    // seem to go on talking.
    s.shown.reset();
    s.next_start = now + kSpeechPauseMs;
    // Counts from just before `now`, but not from before the line's start: cleared at 8000, a line
    // begun at 5000 counts from 7999 and one begun at 8000 from 8000. The test for 0 keeps the
    // unsigned subtraction from wrapping.
    s.talked_lately_until = std::max(now > 0 ? now - 1 : 0, out->start) + kSpeechClearedLatelyMs;
    return out;
}

// Empties the board. Waiting lines, memories and pauses are destroyed, and only lines being shown
// are answered.
std::vector<ShownLine> take_waiting_speech_lines(SpeechBoard& board) {
    std::vector<ShownLine> out;
    for (Speaker& s : board.speakers)
        if (s.shown)
            out.push_back(std::move(*s.shown));
    board.speakers.clear();
    return out;
}

std::vector<ShownLine> speech_board_upkeep(SpeechBoard& board, u64 now, float min_secs) {
    // Stored before the early return, so that a line admitted to an empty board also gets the
    // current minimum.
    board.min_secs = min_secs;
    std::vector<ShownLine> ended;
    if (board.speakers.empty())
        return ended;
    for (usize i = 0; i < board.speakers.size(); ++i) {
        Speaker& s = board.speakers[i];
        if (s.shown && now >= s.shown->end) {
            // Pauses count from the line's planned end, not from this call, so a late tick does
            // not lengthen them.
            s.next_start = s.shown->end + kSpeechPauseMs;
            s.talked_lately_until = s.shown->end + kSpeechTalkedLatelyMs;
            ended.push_back(std::move(*s.shown));
            s.shown.reset();
        }
        // The front is the most important line and the oldest among equals. When the pause has
        // also passed by now, one call ends a line and starts the next.
        if (!s.shown && !s.queue.empty() && now >= s.next_start) {
            BoardLine next = std::move(s.queue.front());
            s.queue.erase(s.queue.begin());
            speech_enqueue_line(board, i, std::move(next), now);
        }
    }
    // Speakers are removed only after the loop, which works by index. One with nothing to say
    // stays until its quiet time and its memories have run out, because without them a repeated
    // text would be admitted again.
    std::erase_if(board.speakers, [now](const Speaker& s) {
        return idle(s) && now >= s.talked_lately_until &&
               std::all_of(s.remembered.begin(), s.remembered.end(),
                           [now](const RememberedText& r) { return r.expiry <= now; });
    });
    return ended;
}

void drop_speech_requests(std::vector<ShownLine>&& lines) {
    for (ShownLine& l : lines)
        if (l.subtitle_shown)
            take_down_speech_subtitle(l);
    lines.clear();
}

void speech_board_insert(Speaker& speaker, usize index, BoardLine line) {
    // An index past the end appends the line.
    index = std::min(index, speaker.queue.size());
    speaker.queue.insert(speaker.queue.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void speech_board_remove(SpeechBoard& board, usize index) {
    if (index < board.speakers.size())
        board.speakers.erase(board.speakers.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace ormel
