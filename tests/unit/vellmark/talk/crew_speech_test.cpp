// Crew speech: the style's colour, chunks of long lines, durations, and the queue that
// plays the chunks one after another and drops the lines of a speaker out of range.
#include <string>
#include <vector>

#include "tests/unit/vellmark/talk/talk_fixture.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/talk/crew_speech.h"

namespace {

using namespace ormel;

// Counts copies, not bytes: 75 copies of a two-byte letter make 75 characters in 150 bytes, which
// the cutting tests rely on.
std::string rep(std::string_view s, usize n) {
    std::string out;
    for (usize i = 0; i < n; ++i)
        out.append(s);
    return out;
}

// A chunk holds up to 74 characters. In a longer text the break is looked for by rank, not just by
// position: a sentence end beats a clause mark, a clause mark beats a bare blank, and with none of
// them the cut falls at 74.
TEST(CrewSpeechChunks, CutsAtTheBestBreakInEachWindow) {
    // One character in three bytes.
    const std::string em = "\xE2\x80\x94";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> chunks;
    };
    // Lengths sit just past the limit: 40 + 1 + 34 = 75 forces a cut, while 74 does not. In the
    // sentence row the full stop at 31 wins over the comma further on; in the "Yes." row the stop
    // at 4 is too early to use, so the comma decides. Marks such as ; stay with their chunk, but a
    // dash at the cut is dropped from both sides.
    const Case cases[] = {
        {"74 characters stay whole", rep("a", 74), {rep("a", 74)}},
        {"75 characters cut before the last blank", rep("a", 40) + " " + rep("b", 34), {rep("a", 40), rep("b", 34)}},
        {"no blank: a hard cut", rep("a", 80), {rep("a", 74), rep("a", 6)}},
        {"a sentence before a later clause",
         rep("a", 30) + ". " + rep("b", 10) + ", " + rep("c", 40),
         {rep("a", 30) + ".", rep("b", 10) + ", " + rep("c", 40)}},
        {"the latest sentence mark",
         rep("a", 10) + "! " + rep("b", 20) + "? " + rep("c", 50),
         {rep("a", 10) + "! " + rep("b", 20) + "?", rep("c", 50)}},
        {"a sentence in the first third is ignored",
         "Yes. " + rep("a", 30) + ", " + rep("b", 45),
         {"Yes. " + rep("a", 30) + ",", rep("b", 45)}},
        {"semicolon keeps its mark", rep("a", 50) + "; " + rep("b", 30), {rep("a", 50) + ";", rep("b", 30)}},
        {"before a spaced em dash, the rest after it",
         rep("a", 30) + " " + em + " " + rep("b", 50),
         {rep("a", 30), rep("b", 50)}},
        {"before a spaced hyphen", rep("a", 40) + " - " + rep("b", 40), {rep("a", 40), rep("b", 40)}},
        {"a trailing dash leaves the chunk", rep("a", 40) + "- " + rep("b", 40), {rep("a", 40), rep("b", 40)}},
        {"characters, not bytes", rep("\xC3\xA9", 75), {rep("\xC3\xA9", 74), "\xC3\xA9"}},
        {"multibyte with a blank",
         rep("\xC3\xBC", 50) + " " + rep("\xC3\xBC", 30),
         {rep("\xC3\xBC", 50), rep("\xC3\xBC", 30)}},
        {"trimmed first", "  \t" + rep("a", 74) + " \n", {rep("a", 74)}},
        {"blank text", " \t ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_speech_chunks(c.text), c.chunks) << c.what;
}

// The text runs to 286 characters with sentence ends, commas and bare blanks mixed, so the cuts
// meet different kinds of break. It has no dashes, which a cut would remove.
TEST(CrewSpeechChunks, LongTextKeepsEveryWordInChunksThatFit) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + (i % 7 == 6 ? ". " : i % 3 == 2 ? ", " : " ");
    const std::vector<std::string> chunks = split_speech_chunks(text);
    // Makes sure the text really was cut; otherwise the loops below would prove little.
    ASSERT_GT(chunks.size(), 2u);
    std::string joined;
    for (const std::string& c : chunks) {
        EXPECT_LE(utf8_chars(c), kCrewChunkChars) << c;
        EXPECT_FALSE(c.empty());
        // The blank keeps a word cut in two from being glued together again, so the search below
        // would miss it and fail.
        joined += c + " ";
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(joined.find("word" + std::to_string(i)), std::string::npos) << i;
}

// Each character adds 55 ms: 74 give 4070. Short lines are raised to 3000 (20 would give 1100),
// and 200 characters, 11000 at that rate, show for 6200. The last case would come out far longer
// if its 120 bytes were counted.
TEST(CrewSpeechChunks, SubtitleDurations) {
    EXPECT_EQ(subtitle_duration_ms(rep("a", 20)), 3000u);
    EXPECT_EQ(subtitle_duration_ms(rep("a", 74)), 4070u);
    EXPECT_EQ(subtitle_duration_ms(rep("a", 200)), 6200u);
    EXPECT_EQ(subtitle_duration_ms(rep("\xC3\xA9", 60)), 3300u); // characters, not bytes
}

// 0 and the numbers past 10 name no gang colour here and fall back to the stock one, up to the
// largest byte value.
TEST(CrewSpeechColour, BrightGangColoursShowAsTheyAreDarkOnesGrey) {
    EXPECT_EQ(crew_speech_colour(0), kCrewStockColour);
    EXPECT_EQ(crew_speech_colour(1), 0xC8101Eu);           // Red
    EXPECT_EQ(crew_speech_colour(9), kCrewDarkColourGrey); // Black
    EXPECT_EQ(crew_speech_colour(10), 0xEBEBEBu);          // White
    EXPECT_EQ(crew_speech_colour(11), kCrewStockColour);
    EXPECT_EQ(crew_speech_colour(255), kCrewStockColour);
}

class CrewSpeech : public TalkWorld {};

// The talk world already speaks in the crew style with colour 1, as the next test shows, so a
// single entry after this call means the old one was changed, not joined by a second.
TEST_F(CrewSpeech, TheStyleIsUpdatedInPlaceWhenTheColourChanges) {
    register_crew_speech_style(CallCtx{context(), now()}, 9);
    auto ctx = context().borrow();
    ASSERT_EQ(ctx->speech.styles.size(), 1u);
    const SpeechStyle& s = ctx->speech.styles[0];
    EXPECT_EQ(s.name, "crew");
    EXPECT_FALSE(s.speaker_label.has_value());
    EXPECT_EQ(s.icon, 0x2605);
    EXPECT_EQ(s.colour, kCrewDarkColourGrey);
    EXPECT_EQ(s.size, 1.0f);
}

// 74 characters are the most that still fit in one chunk. Such a line goes straight out, leaves
// the queue empty and doesn't make later lines wait: busy_until_ms stays 0.
TEST_F(CrewSpeech, AShortLineIsSaidAtOnceWithTheCrewStyle) {
    const Handle dre = handle(crew_ped());
    ASSERT_TRUE(say_crew_line(context(), now(), talk, true, dre, "Dre", rep("a", 74), {3, 0}));
    const std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, rep("a", 74));
    EXPECT_EQ(out[0].speaker, "Dre");
    // Red, the same value that colour 1 gives in the colour test above.
    EXPECT_EQ(out[0].colour, 0xC8101Eu);
    EXPECT_EQ(out[0].icon, 0x2605);
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_TRUE(talk.speech_queue.empty());
    EXPECT_EQ(talk.busy_until_ms, 0u);
    EXPECT_EQ(talk.spoken, 1u);
    EXPECT_EQ(log_messages(host()).back(), "vellmark: speech [Dre] " + rep("a", 74));

    // Speech off: nothing at all.
    EXPECT_FALSE(say_crew_line(context(), now(), talk, false, dre, "Dre", "Hi.", {}));
    EXPECT_TRUE(said().empty());
}

// The 75 characters split into two chunks. The first is said in the call itself and the second
// waits for the pump, so a caller that never pumps would hear only the start.
TEST_F(CrewSpeech, ALongLinePlaysChunkByChunk) {
    const Handle dre = handle(crew_ped());
    const std::string first = rep("a", 40), second = rep("b", 34);
    ASSERT_TRUE(say_crew_line(context(), now(), talk, true, dre, "Dre", first + " " + second, {2, 0}));
    EXPECT_EQ(said_texts(), std::vector<std::string>{first});
    ASSERT_EQ(talk.speech_queue.size(), 1u);
    // 40 characters fall under the 3000 ms floor, so the next chunk is due after 3000 + 400 = 3400
    // ms.
    const u64 due = now() + subtitle_duration_ms(first) + 400;
    EXPECT_EQ(talk.busy_until_ms, due);
    EXPECT_EQ(talk.speaker, dre);

    // A short line waits behind the queue too.
    ASSERT_TRUE(say_crew_line(context(), now(), talk, true, dre, "Dre", "Next.", {2, 0}));
    // With nothing waiting, this line would have gone out at once; behind a queue it must wait, or
    // it would cut into the long line.
    EXPECT_TRUE(said().empty());

    // One millisecond early, to pin the due time exactly: the pump stays silent here and speaks on
    // the next tick.
    wait(due - now() - 1);
    pump_speech_queue(context(), now(), talk, true);
    EXPECT_TRUE(said().empty());
    wait(1);
    pump_speech_queue(context(), now(), talk, true);
    EXPECT_EQ(said_texts(), std::vector<std::string>{second});
    // Each chunk that is played sets the wait anew from the clock at that moment and its own
    // length.
    EXPECT_EQ(talk.busy_until_ms, now() + subtitle_duration_ms(second) + 400);
    wait(talk.busy_until_ms - now());
    pump_speech_queue(context(), now(), talk, true);
    EXPECT_EQ(said_texts(), std::vector<std::string>{"Next."});
    EXPECT_TRUE(talk.speech_queue.empty());
}

// When the queue is full the newcomer is turned away and the waiting lines stay as they were.
TEST_F(CrewSpeech, TheTwentyFifthWaitingLineIsDropped) {
    const Handle dre = handle(crew_ped());
    // Keeps the speaker busy, so every line has to queue instead of being said at once.
    talk.busy_until_ms = now() + 60000;
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(say_crew_line(context(), now(), talk, true, dre, "Dre", "Line " + std::to_string(i), {}));
    EXPECT_FALSE(say_crew_line(context(), now(), talk, true, dre, "Dre", "Line 24", {}));
    EXPECT_EQ(talk.speech_queue.size(), kCrewSpeechChunksMax);
    // Shows that the oldest lines weren't pushed out to make room for the last.
    EXPECT_EQ(talk.speech_queue.back().text, "Line 23");
    EXPECT_TRUE(said().empty());
}

// Dre's line sits between Rico's two, so the drop has to take lines from both sides of it and
// leave it in place.
TEST_F(CrewSpeech, AQueuedLineOutOfRangeDropsItsSpeakersLines) {
    const standin::EntityRef far = crew_ped({104, 200, 10});
    const Handle rico = handle(far), dre = handle(crew_ped());
    // Holds all three lines back, so that Rico can walk off while they wait.
    talk.busy_until_ms = now() + 1000;
    ASSERT_TRUE(queue_long_line(context(), now(), talk, true, rico, "Rico", "One.", {}, false, std::nullopt, true));
    ASSERT_TRUE(queue_long_line(context(), now(), talk, true, dre, "Dre", "Two.", {}, false, std::nullopt, false));
    ASSERT_TRUE(queue_long_line(context(), now(), talk, true, rico, "Rico", "Three.", {}, false, std::nullopt, true));
    // 40 m from the boss, past the 30 m limit.
    move_to(far, {140, 200, 10});
    wait(1000);
    // One pump both drops Rico's lines and says Dre's: dropped lines don't use up a turn.
    pump_speech_queue(context(), now(), talk, true);
    // Rico's two lines gone with one log line, Dre's said.
    EXPECT_EQ(said_texts(), std::vector<std::string>{"Two."});
    EXPECT_TRUE(talk.speech_queue.empty());
    const std::vector<std::string> log = log_messages(host());
    // The whole message is compared, and a count of 1 for two dropped lines shows that the log
    // speaks once per speaker.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "vellmark: cancelled queued driver dialogue for Rico (removed or > 30 m away)"),
              1);

    // Out of range when asked: nothing said, nothing queued.
    EXPECT_FALSE(
        queue_long_line(context(), now() + 60000, talk, true, rico, "Rico", "Four.", {}, false, std::nullopt, true));
    // The call above passes a clock 60 s ahead, when Dre's line has long run out, so only the
    // distance can have refused it.
    EXPECT_TRUE(talk.speech_queue.empty());
}

// The third argument turns the distance check on and the last gives its limit in metres. Being
// alive, and sitting in the vehicle if one is named, are needed either way.
TEST_F(CrewSpeech, RangeNeedsLifeTheVehicleAndTheBossNear) {
    const standin::EntityRef p = crew_ped();
    const Handle h = handle(p);
    const standin::EntityRef car = game().spawn(standin::Kind::Vehicle, {{105, 200, 10}});
    const Handle car_h = handle(car);
    EXPECT_TRUE(speaker_in_range(h, std::nullopt, true, 30));
    // Distance is off here, so the empty seat alone makes it fail.
    EXPECT_FALSE(speaker_in_range(h, car_h, false, 30)); // not in it
    game().put_in_seat(p, car, -1);
    EXPECT_TRUE(speaker_in_range(h, car_h, true, 30));
    // The car stands 5 m from the boss, within 30 but not within 3.
    EXPECT_FALSE(speaker_in_range(h, std::nullopt, true, 3)); // within the given range too
    game().leave_vehicle(p);
    // 31 m up with no sideways distance: a check on the flat map would still call this near.
    move_to(p, {100, 200, 41}); // straight above: 3D
    EXPECT_FALSE(speaker_in_range(h, std::nullopt, true, 30));
    EXPECT_TRUE(speaker_in_range(h, std::nullopt, false, 30));
    // Fails even with distance off, as the dead don't speak from anywhere.
    game().set_health(p, 0, 100);
    EXPECT_FALSE(speaker_in_range(h, std::nullopt, false, 30));
}

// The handle is taken before the ped is removed, so the line is asked of someone who is gone. It
// counts as refused and not as spoken.
TEST_F(CrewSpeech, ARefusedLineIsCountedAndLogged) {
    const standin::EntityRef p = crew_ped();
    const Handle h = handle(p);
    game().remove(p);
    EXPECT_FALSE(say_crew_line(context(), now(), talk, true, h, "Dre", "Hello.", {}));
    EXPECT_EQ(talk.refused, 1u);
    EXPECT_EQ(talk.spoken, 0u);
    // rfind with position 0 tests only how the message starts, which leaves the reason after
    // "refused:" free to change.
    EXPECT_EQ(log_messages(host()).back().rfind("vellmark: speech [Dre] Hello. refused: ", 0), 0u);
}

// Rico is the ride's driver, the current speaker and the owner of a queued line, so one call has
// to clear all three roles and keep Dre's line.
TEST_F(CrewSpeech, DroppingTheRideDriverEmptiesTheRideDialogue) {
    const Handle rico = handle(crew_ped()), dre = handle(crew_ped());
    talk.ride_driver = rico;
    talk.speaker = rico;
    talk.busy_until_ms = now() + 5000;
    // Ride lines are stored here without a speaker, so when the driver goes the whole ride queue
    // goes with him.
    talk.ride_queue.push_back({"Later.", now() + 5500, ride_line_kind::kConversation});
    talk.speech_queue.push_back({std::nullopt, "Rico", "Queued.", false, 30, rico, false, {0, 0}});
    talk.speech_queue.push_back({std::nullopt, "Dre", "Mine.", false, 30, dre, false, {0, 0}});
    drop_lines_of_speaker(talk, rico);
    ASSERT_EQ(talk.speech_queue.size(), 1u);
    EXPECT_EQ(talk.speech_queue[0].speaker_name, "Dre");
    EXPECT_FALSE(talk.speaker.has_value());
    // Back to 0, so Dre's line needn't sit out the 5 s left over from Rico's.
    EXPECT_EQ(talk.busy_until_ms, 0u);
    EXPECT_TRUE(talk.ride_queue.empty());
    EXPECT_FALSE(talk.ride_driver.has_value());
}

} // namespace
