// The speech board: which line a speaker says, which waits and which is refused,
// how long a line stays, and the upkeep that ends lines and forgets speakers.
#include <gtest/gtest.h>

#include <string>

#include "ormel/events/speech_request.h"
#include "ormel/speech/board.h"

namespace {

using namespace ormel;

// Hours after boot, as the game's clock is.
constexpr u64 T = 5 * 3600 * 1000ull;

// Priority 0 is an ambient line and 1 or more a priority line. A duration of 0 lets the board work
// out the time from the text.
SpeechRequest say(u64 entity, std::string text, u8 priority = 1, float duration = 0) {
    SpeechRequest r;
    r.kind = SpeechRequest::Kind::Say;
    r.entity = entity;
    // For entities below 0x10000 the handle equals the entity, which is why tests can pass the
    // same number twice to finish_speech_line.
    r.handle = static_cast<u32>(entity & 0xFFFF);
    r.text = std::move(text);
    r.priority = priority;
    r.duration = duration;
    return r;
}

SpeechRequest clear(u64 entity) {
    SpeechRequest r;
    r.kind = SpeechRequest::Kind::Clear;
    r.entity = entity;
    r.handle = static_cast<u32>(entity & 0xFFFF);
    return r;
}

// Fates are compared whole, reason included, so a refused line has to be refused for the expected
// reason.
const LineFate kStarted{LineFate::Kind::Started, {}};
const LineFate kQueued{LineFate::Kind::Queued, {}};
const LineFate kInterrupted{LineFate::Kind::Interrupted, {}};

// Gives each test an empty board and passes the time in by hand, so every limit can be tried a
// millisecond before and exactly on it.
class Board : public ::testing::Test {
protected:
    LineFate admit(const SpeechRequest& r, u64 now, std::string_view sender = "ormel-a", bool ambient_on = true) {
        // Only Say requests go through this helper, since they always have a fate in these tests.
        // Clear and ClearMod answer nullopt, so tests send those to admit_speech_request directly.
        std::optional<LineFate> f = admit_speech_request(board, r, sender, now, ambient_on);
        EXPECT_TRUE(f.has_value());
        return f.value_or(LineFate::dropped("no fate"));
    }
    // The pointer goes into the speakers vector, so look it up again after any call that may add
    // or remove a speaker.
    Speaker* speaker(u64 entity) {
        for (Speaker& s : board.speakers)
            if (s.entity == entity)
                return &s;
        return nullptr;
    }
    std::string shown(u64 entity) {
        Speaker* s = speaker(entity);
        // "-" covers both a speaker who is silent and one who isn't on the board.
        return s && s->shown ? s->shown->line.text : "-";
    }
    // Joins the waiting lines front to back, so the leftmost text is the next to be said.
    std::string queue(u64 entity) {
        std::string out;
        if (Speaker* s = speaker(entity))
            for (const BoardLine& l : s->queue)
                out += (out.empty() ? "" : ",") + l.text;
        return out;
    }
    // The call also sets the board's min_secs, so leaving the argument out puts it back to 0.
    std::vector<ShownLine> upkeep(u64 now, float min_secs = 0) { return speech_board_upkeep(board, now, min_secs); }

    SpeechBoard board;
};

TEST_F(Board, ALineStaysForItsLengthOrDurationWithinTheLimits) {
    struct Case {
        std::string text;
        float duration, min_secs;
        u64 ms;
    };
    // Without a duration a line gets 1500 ms plus 55 ms per character, kept between 2000 and 9000:
    // 10 characters give 2050, 9 would give 1995 and are raised, 200 would give 12500 and are cut.
    // The accented text has 10 characters in 12 bytes, and counting bytes would give 2160. A given
    // duration is kept between 500 and 30000. min_secs raises either kind, but the 30000 limit
    // still holds, so 40 s gives 30 s.
    const Case cases[] = {
        {std::string(100, 'a'), 0, 0, 7000},                                           // 1.5 + 5.5
        {std::string(9, 'a'), 0, 0, 2000},                                             // the floor
        {std::string(10, 'a'), 0, 0, 2050},       {std::string(200, 'a'), 0, 0, 9000}, // the ceiling
        {"caf\xC3\xA9 caf\xC3\xA9s", 0, 0, 2050},                                      // characters, not bytes
        {std::string(10, 'a'), 0, 12, 12000},                                          // speech.secs
        {std::string(10, 'a'), 60, 0, 30000},     {std::string(10, 'a'), 0.2f, 0, 500},
        {std::string(10, 'a'), 4.5f, 0, 4500},    {std::string(10, 'a'), 4.5f, 40, 30000},
    };
    u64 entity = 0x1000;
    for (const Case& c : cases) {
        board.min_secs = c.min_secs;
        // A new entity for each case, since a speaker already on the board would queue the line or
        // refuse it as a repeat.
        ASSERT_EQ(admit(say(++entity, c.text, 1, c.duration), T), kStarted) << c.text;
        const ShownLine& l = *speaker(entity)->shown;
        EXPECT_EQ(l.start, T);
        EXPECT_EQ(l.end - l.start, c.ms) << c.text << " " << c.duration << " " << c.min_secs;
        // The drawing state starts afresh.
        EXPECT_EQ(l.sight, 2);
        EXPECT_EQ(l.mode, SpeechMode::Undecided);
        EXPECT_EQ(l.subtitle_shown, 0u);
    }
}

TEST_F(Board, TheSameTextWithinSixSecondsIsRefused) {
    ASSERT_EQ(admit(say(7, "Hey", 1, 2), T), kStarted);
    EXPECT_EQ(admit(say(7, "Hey"), T + 100), LineFate::dropped("the ped just said that"));
    EXPECT_EQ(admit(say(8, "Hey"), T + 100), kStarted); // another ped may
    // Speaker 7's line ends at T + 2000 as asked, and speaker 8's at T + 2100 because three
    // characters get the 2000 ms floor.
    ASSERT_EQ(upkeep(T + 3000).size(), 2u);
    // Ended, but remembered until 6000 ms after it started.
    EXPECT_EQ(admit(say(7, "Hey"), T + 5999), LineFate::dropped("the ped just said that"));
    EXPECT_EQ(admit(say(7, "Hey"), T + 6000), kStarted);
    // A queued line's text counts as well.
    EXPECT_EQ(admit(say(7, "Later"), T + 6001), kQueued);
    EXPECT_EQ(admit(say(7, "Later"), T + 6002), LineFate::dropped("the ped just said that"));
}

TEST_F(Board, AmbientLinesKeepTheirGapAndTheSetting) {
    EXPECT_EQ(admit(say(1, "Nice day", 0), T, "ormel-a", false), LineFate::dropped("ambient lines are off"));
    // The refusal above left no mark: the same ped may say the same text at the same moment once
    // ambient lines are on.
    EXPECT_EQ(admit(say(1, "Nice day", 0), T), kStarted);
    // The gap holds across the whole board, not per speaker: speaker 2 is refused 2000 ms after
    // speaker 1's line and accepted at 3000.
    EXPECT_EQ(admit(say(2, "Hm", 0), T + 2000), LineFate::dropped("another ambient line just started"));
    EXPECT_EQ(admit(say(2, "Hm", 0), T + 3000), kStarted);
    EXPECT_EQ(board.last_ambient_start, T + 3000);
    // A priority line neither waits for the gap nor moves it.
    EXPECT_EQ(admit(say(3, "Over here!", 1), T + 3001), kStarted);
    EXPECT_EQ(board.last_ambient_start, T + 3000);
}

TEST_F(Board, HigherPriorityInterruptsEqualOrLowerWaitsAndAFullQueuePushesOut) {
    ASSERT_EQ(admit(say(5, "one", 1), T), kStarted);
    // The interrupted line "one" is dropped, not put back in the queue, as the queue contents
    // checked below show.
    EXPECT_EQ(admit(say(5, "two", 2), T + 10), kInterrupted);
    EXPECT_EQ(shown(5), "two");
    for (const char* t : {"p1a", "p1b", "p1c", "p1d"})
        EXPECT_EQ(admit(say(5, t, 1), T + 20), kQueued) << t;
    // Four lines fill the queue, and an equal priority isn't enough to push one of them out.
    EXPECT_EQ(admit(say(5, "p1e", 1), T + 30), LineFate::dropped("the ped's queue is full"));
    // A higher line goes before the lower ones and pushes the last one out.
    EXPECT_EQ(admit(say(5, "p2", 2), T + 40), kQueued);
    EXPECT_EQ(queue(5), "p2,p1a,p1b,p1c");
    // Priorities above 3 count as 3.
    SpeechRequest top = say(5, "p9", 9);
    // Had 9 been kept as it was, the line with priority 3 below would still queue. Only the stored
    // priority shows the limit.
    EXPECT_EQ(admit(top, T + 50), kInterrupted);
    EXPECT_EQ(speaker(5)->shown->line.priority, 3);
    // Equal to the shown line, so it waits instead of interrupting. It goes to the front of the
    // queue and "p1c" falls off the end.
    EXPECT_EQ(admit(say(5, "p3", 3), T + 60), kQueued);
    EXPECT_EQ(queue(5), "p3,p2,p1a,p1b");
    // An ambient line never queues behind them.
    EXPECT_EQ(admit(say(5, "la la", 0), T + 70), LineFate::dropped("the ped talked lately"));
}

TEST_F(Board, TheNextQueuedLineWaitsAPauseAndAmbientLinesTwentyFiveSeconds) {
    ASSERT_EQ(admit(say(9, "first", 1, 2), T), kStarted);
    ASSERT_EQ(admit(say(9, "second", 1, 2), T + 1), kQueued);
    // The line is still shown at end - 1 and is over at end itself, where upkeep hands it back.
    const u64 end = T + 2000;
    EXPECT_TRUE(upkeep(end - 1).empty());
    std::vector<ShownLine> ended = upkeep(end);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].line.text, "first");
    EXPECT_EQ(shown(9), "-");
    upkeep(end + 349);
    EXPECT_EQ(shown(9), "-");
    // 350 ms of silence lie between two lines of one speaker. The next one starts on the first
    // upkeep at or after that moment, and its own time counts from there.
    upkeep(end + 350);
    EXPECT_EQ(shown(9), "second");
    EXPECT_EQ(speaker(9)->shown->start, end + 350);
    const u64 end2 = end + 350 + 2000;
    upkeep(end2);
    // The 25000 ms count from the end of the last line, not from its start.
    EXPECT_EQ(admit(say(9, "la la", 0), end2 + 24999), LineFate::dropped("the ped talked lately"));
    EXPECT_EQ(admit(say(9, "la la", 0), end2 + 25000), kStarted);
    // A priority line only waits for the pause.
    ASSERT_EQ(admit(say(10, "a", 1, 1), T), kStarted);
    upkeep(T + 1000);
    // Nobody is talking, but the pause runs until T + 1350, so the line queues at 1349. Speaker
    // 11, asking at 1350, starts at once.
    EXPECT_EQ(admit(say(10, "b", 1), T + 1349), kQueued);
    EXPECT_EQ(admit(say(11, "c", 1, 1), T), kStarted);
    upkeep(T + 1000);
    EXPECT_EQ(admit(say(11, "d", 1), T + 1350), kStarted);
}

TEST_F(Board, TheFortyNinthSpeakerTakesAnIdleOnesPlaceForAPriorityLineOnly) {
    // Lines of 30 s keep every speaker busy, so at T + 1 there is no idle one whose place could be
    // taken.
    for (u64 e = 1; e <= kSpeakersMax; ++e)
        ASSERT_EQ(admit(say(e, "line " + std::to_string(e), 1, 30), T), kStarted);
    EXPECT_EQ(admit(say(100, "me too", 1), T + 1), LineFate::dropped("too many speakers"));
    ASSERT_TRUE(finish_speech_line(board, 3, 3, T + 2).has_value());
    ASSERT_TRUE(finish_speech_line(board, 7, 7, T + 2).has_value());
    // Speakers 3 and 7 are idle by now, but an ambient line may not push either of them out.
    EXPECT_EQ(admit(say(101, "la la", 0), T + 3), LineFate::dropped("too many speakers"));
    EXPECT_EQ(admit(say(100, "me too", 1), T + 3), kStarted);
    ASSERT_EQ(board.speakers.size(), kSpeakersMax);
    EXPECT_EQ(speaker(3), nullptr); // the first idle one
    ASSERT_NE(speaker(7), nullptr);
    // The newcomer is added at the end instead of in the freed slot, so the speakers behind the
    // removed one move up.
    EXPECT_EQ(board.speakers.back().entity, 100u);
    // A speaker already on the board is no new speaker.
    EXPECT_EQ(admit(say(48, "again", 1), T + 4), kQueued);
}

TEST_F(Board, ClearTakesOneSpeakersLinesAndClearModOneSendersLines) {
    // Speaker 1 shows a line of ormel-a with one of ormel-b waiting. Speaker 2 is the reverse,
    // with two of ormel-a waiting, so one ClearMod has to touch both a shown line and a queue.
    ASSERT_EQ(admit(say(1, "a1", 1), T, "ormel-a"), kStarted);
    ASSERT_EQ(admit(say(1, "b1", 1), T, "ormel-b"), kQueued);
    ASSERT_EQ(admit(say(2, "b2", 1), T, "ormel-b"), kStarted);
    ASSERT_EQ(admit(say(2, "a2", 1), T, "ormel-a"), kQueued);
    ASSERT_EQ(admit(say(2, "a3", 1), T, "ormel-a"), kQueued);
    SpeechRequest mod;
    mod.kind = SpeechRequest::Kind::ClearMod;
    // Only the sender counts for ClearMod, so the request names no entity. It answers nullopt
    // because there is no line to give a fate to.
    EXPECT_FALSE(admit_speech_request(board, mod, "ormel-a", T + 500, true).has_value());
    EXPECT_EQ(shown(1), "-");
    EXPECT_EQ(queue(1), "b1");
    // 500 + 350: after its shown line is taken, the speaker keeps the usual pause before the other
    // sender's line starts.
    EXPECT_EQ(speaker(1)->next_start, T + 850);
    EXPECT_EQ(shown(2), "b2");
    EXPECT_EQ(queue(2), "");
    upkeep(T + 850);
    EXPECT_EQ(shown(1), "b1");

    // Clear: the queue dropped, the shown line taken, a short talked-lately.
    ASSERT_EQ(admit(say(2, "b3", 1), T + 900, "ormel-b"), kQueued);
    // ormel-c has no lines here. Clear works on the speaker, whoever sent the lines.
    EXPECT_FALSE(admit_speech_request(board, clear(2), "ormel-c", T + 1000, true).has_value());
    EXPECT_EQ(shown(2), "-");
    EXPECT_EQ(queue(2), "");
    EXPECT_EQ(speaker(2)->next_start, T + 1350);
    // The block is 5000 ms instead of the 25000 after a line that ran to its end, counted here
    // from 1 ms before the clear.
    EXPECT_EQ(speaker(2)->talked_lately_until, T + 999 + 5000);
    // finish_speech_line answers the line; a speaker not on the board changes nothing.
    std::optional<ShownLine> taken = finish_speech_line(board, 1, 1, T + 850);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->line.text, "b1");
    EXPECT_EQ(speaker(1)->talked_lately_until, T + 850 + 5000); // from the line's start
    const usize speakers = board.speakers.size();
    EXPECT_FALSE(finish_speech_line(board, 99, 99, T + 900).has_value());
    // Entity and handle must both match, so speaker 1 with handle 2 is not found.
    EXPECT_FALSE(finish_speech_line(board, 1, 2, T + 900).has_value()); // another handle
    EXPECT_EQ(board.speakers.size(), speakers);
}

TEST_F(Board, IdleSpeakersLeaveOnceTheyMayTalkAgainAndForgotTheirLines) {
    ASSERT_EQ(admit(say(1, "short", 1, 1), T), kStarted);
    ASSERT_EQ(admit(say(2, "long", 1, 30), T), kStarted);
    ASSERT_EQ(admit(say(3, "short too", 1, 1), T), kStarted);
    upkeep(T + 1000);
    EXPECT_EQ(board.speakers.size(), 3u);
    // The short lines ended at T + 1000, so speakers 1 and 3 may make ambient remarks again at T +
    // 26000, and that is when they leave. Speaker 2's line runs until T + 30000 and keeps its
    // place.
    upkeep(T + 1000 + 25000 - 1);
    EXPECT_EQ(board.speakers.size(), 3u);
    upkeep(T + 1000 + 25000);
    ASSERT_EQ(board.speakers.size(), 1u);
    EXPECT_EQ(board.speakers[0].entity, 2u);
    EXPECT_EQ(admit(say(5, "hi", 1), T + 26000), kStarted);
    EXPECT_EQ(admit(say(5, "hi", 1), T + 26000), LineFate::dropped("the ped just said that"));
    std::vector<ShownLine> all = take_waiting_speech_lines(board);
    // The lines of speakers 2 and 5. Taking them empties the board, speakers included.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(board.speakers.empty());
    // Nothing is left to end, but the new min_secs is still stored.
    EXPECT_TRUE(upkeep(T + 30000, 12).empty());
    EXPECT_EQ(board.min_secs, 12.0f);
}

TEST_F(Board, OtherCopiesLinesAreBoundedOnTheBoard) {
    // Every field is past its limit: the text is cut to 280, the name to 40, the size to 2, and
    // the top byte of the colour is dropped.
    SpeechRequest r = say(1, std::string(300, 'x'), 1);
    r.speaker = std::string(60, 'n');
    r.size = 50;
    r.colour = 0xFF123456;
    ASSERT_EQ(admit(r, T), kStarted);
    const BoardLine& l = speaker(1)->shown->line;
    EXPECT_EQ(l.text.size(), 280u);
    EXPECT_EQ(l.speaker.size(), 40u);
    EXPECT_EQ(l.size, 2.0f);
    EXPECT_EQ(l.colour, 0x123456u);
    EXPECT_EQ(l.sender, "ormel-a");
}

TEST(SpeechNames, FatesAndModesHaveTheirDebugForms) {
    EXPECT_EQ(fmt_line_fate(kStarted), "Started");
    EXPECT_EQ(fmt_line_fate(kQueued), "Queued");
    EXPECT_EQ(fmt_line_fate(kInterrupted), "Interrupted");
    EXPECT_EQ(fmt_line_fate(LineFate::dropped("the ped talked lately")), "Dropped(\"the ped talked lately\")");
    EXPECT_EQ(fmt_speech_mode(SpeechMode::Undecided), "Undecided");
    EXPECT_EQ(fmt_speech_mode(SpeechMode::Bubble), "Bubble");
    EXPECT_EQ(fmt_speech_mode(SpeechMode::Subtitle), "Subtitle");
    EXPECT_EQ(fmt_speech_mode(SpeechMode::Hidden), "Hidden");
    // A fresh state grants kSpeechLogMax log lines and refuses the next one.
    SpeechState s;
    for (u32 i = 0; i < kSpeechLogMax; ++i)
        ASSERT_TRUE(take_speech_log_line(s));
    EXPECT_FALSE(take_speech_log_line(s));
}

} // namespace
