// The drivers' dialogue, with the ride side stubbed: the conversation table, the row
// filter and its history, idle-chat windows, conversations one line per 5500 ms and
// dropped when the driver leaves, and asking the driver.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/vellmark/talk/talk_fixture.h"
#include "ormel/speech/say.h"
#include "vellmark/core/draws.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/talk/crew_speech.h"
#include "vellmark/talk/driver_conversations.h"
#include "vellmark/talk/driver_dialogue.h"
#include "vellmark/vehicles/driver_personas.h"

namespace {

using namespace ormel;
namespace tt = talk_topic;

// Checks the drivers' talk from the inside out. First come the constant table and the choices made
// on it: which rows a ride allows, and when idle chat is due. The DriverDialogue fixture then
// follows a line through the whole path: the first line is said at once, the rest waits in
// talk.ride_queue, and pump() sends it on when its time comes. The clock stands still between
// waits, so due times and seeded draws can be checked exactly. said() empties the event list it
// reads, so its result depends on when it was last called.
TEST(DriverConversations, TableHoldsItsRowsTopicsAndLineCounts) {
    // A row's id is its position in the table and is what the history stores, so a row inserted in
    // the middle shifts every id after it.
    ASSERT_EQ(kDriverConversations.size(), 89u);
    // Topic by row range, and how many rows of each topic.
    auto topic_of = [](usize id) -> u8 {
        // The steps run from the highest range down and the first match wins, so their order
        // matters. Id 37 fails the tests down to 49, passes 36 and is a helicopter row.
        if (id >= 86)
            return 4;
        if (id >= 83)
            return 3;
        if (id >= 80)
            return 2;
        if (id >= 76)
            return 1;
        // Topics 0 to 4 belong to one driver persona each and equal its number in the ride: the
        // filter test opens rows 72 to 75 for persona 0 and 80 to 82 for persona 2.
        if (id >= 72)
            return 0;
        if (id >= 70)
            return tt::kJet;
        if (id >= 67)
            return tt::kYachtByAir;
        if (id >= 64)
            return tt::kYachtByBoat;
        if (id >= 53)
            return tt::kBoat;
        // Car rows sit in two separate blocks, 28 to 35 and 49 to 52, so a car ride opens 12 of
        // them.
        if (id >= 49)
            return tt::kCar;
        if (id >= 36)
            return tt::kHelicopter;
        if (id >= 28)
            return tt::kCar; // 28 and 29 are about the road
        if (id >= 23)
            return tt::kAny;
        if (id >= 21)
            return tt::kLastJobBad;
        if (id >= 19)
            return tt::kLastJobGood;
        if (id >= 17)
            return tt::kSmallCrew;
        if (id >= 15)
            return tt::kBigCrew;
        return tt::kAny;
    };
    // Indexed by a row's line count, hence five slots for counts up to 4.
    usize by_count[5] = {};
    usize lines = 0;
    for (usize id = 0; id < kDriverConversations.size(); ++id) {
        const DriverConversation& row = kDriverConversations[id];
        EXPECT_EQ(row.topic, topic_of(id)) << id;
        ASSERT_GE(row.count, 2) << id;
        // Must stop the test rather than just report, because the count is used as an index into
        // by_count right after.
        ASSERT_LE(row.count, 4) << id;
        ++by_count[row.count];
        // Runs over all four slots, not only the used ones: a text past the count would never be
        // spoken, and an empty one inside it would be a silent turn.
        for (usize k = 0; k < 4; ++k) {
            const std::string_view line = row.lines[k];
            if (k < row.count) {
                EXPECT_FALSE(line.empty()) << id;
                // One bubble chunk each.
                EXPECT_EQ(split_speech_chunks(line), std::vector<std::string>{std::string(line)}) << id;
                ++lines;
            } else {
                EXPECT_TRUE(line.empty()) << id;
            }
        }
    }
    // The totals agree with each other: 77 + 7 + 5 is 89 rows, and 77 * 2 + 7 * 3 + 5 * 4 is 195
    // lines.
    EXPECT_EQ(by_count[2], 77u);
    EXPECT_EQ(by_count[3], 7u);
    EXPECT_EQ(by_count[4], 5u);
    EXPECT_EQ(lines, 195u);
    // The rows and first lines the table is known by stay in place, word for word.
    const std::pair<usize, std::string_view> known[] = {
        {0, "Hot one today, boss."},
        {3, "Walked in through the food court. Ate a pretzel."},
        {15, "Crew's getting big, boss."},
        {17, "Small crew, but tight."},
        {19, "That last job, boss? Clean."},
        {21, "Sorry about the guys we lost."},
        {27, "There are no bears in Ambrosia, boss."},
        {30, "This thing pulls, boss."},
        {36, "Look at that view, boss."},
        {53, "Nothing like the open water, boss."},
        {59, "Good to know, right boss?"},
        {64, "Still can't believe we took that yacht by speedboat, boss."},
        {67, "Dropping our crew on that yacht deck by Sea Sparrow?"},
        {70, "Still wild we walked out of Mile Zero with a P-996 LAZER."},
        {72, "Vega on standby, boss. Callsigns change, my birds don't."},
        {77, "Moved down to Vice City the next morning. Never looked back."},
    };
    for (const auto& [id, text] : known) {
        const DriverConversation& row = kDriverConversations[id];
        // The search stops at the row's count, so the text may be any of its used lines but an
        // unused slot cannot match.
        EXPECT_TRUE(std::find(row.lines.begin(), row.lines.begin() + row.count, text) != row.lines.begin() + row.count)
            << id;
    }
}

TEST(DriverConversations, NoIdleLineIsARequestsPitch) {
    // Word for word, a pitch would sound like a request the boss cannot answer.
    for (u8 kind = 0; kind < kRequestKinds; ++kind)
        for (const std::string& pitch : request_pitch_text(4000, static_cast<RequestKind>(kind)))
            for (usize id = 0; id < kDriverConversations.size(); ++id)
                for (usize k = 0; k < kDriverConversations[id].count; ++k)
                    EXPECT_NE(kDriverConversations[id].lines[k], pitch) << id;
}

// Asks the filter about every id, so a comparison with the result catches rows wrongly let in as
// well as rows missing. The defaults stand for a session with no finished job.
std::set<u16> allowed(const RideContext& ride, u8 last_job = last_job_result::kNoneYet, u32 killed = 0) {
    std::set<u16> out;
    for (u16 id = 0; id < kDriverConversationCount; ++id)
        if (conversation_allowed(id, ride, last_job, killed))
            out.insert(id);
    return out;
}

// Both ends are included: range(15, 16) holds 15 and 16.
std::set<u16> range(u16 a, u16 b) {
    std::set<u16> out;
    for (u16 i = a; i <= b; ++i)
        out.insert(i);
    return out;
}

TEST(DriverRowFilter, RowsFollowTheRideTheCrewAndTheLastJob) {
    // Takes the first set by value, so the shared sets stay as they are and calls can be nested.
    auto with = [](std::set<u16> a, const std::set<u16>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::set<u16> any = with(range(0, 14), range(23, 27));
    const std::set<u16> car = with(range(28, 35), range(49, 52));
    // Matches none of the persona topics 0 to 4, so rows 72 and up stay closed.
    const u8 none = 0xFF;
    const u64 mid = 10; // neither a big nor a small crew
    struct Case {
        const char* what;
        // After crew size, persona and vehicle class come three flags: yacht taken by boat, yacht
        // taken by air, jet owned. A flag alone opens nothing, the vehicle must fit too: the car
        // and plane cases set all three and gain no row.
        RideContext ride;
        // 1 is a job won and 0 a job lost; 2 opens neither group of last-job rows.
        u8 last_job;
        u32 killed;
        std::set<u16> rows;
    };
    // Neighbouring cases fix the edges. A crew of 5 opens rows 17 and 18 and a crew of 6 does not;
    // a lost job opens 21 and 22 only if somebody was killed.
    const Case cases[] = {
        {"helicopter pilot without persona", {mid, none, VehicleClass::Helicopter}, 2, 0, with(any, range(36, 48))},
        {"with the jet owned",
         {mid, none, VehicleClass::Helicopter, false, false, true},
         2,
         0,
         with(with(any, range(36, 48)), range(70, 71))},
        {"the jet needs a helicopter", {mid, none, VehicleClass::Car, true, true, true}, 2, 0, with(any, car)},
        {"a seaplane gets boat rows",
         {mid, none, VehicleClass::Seaplane, true},
         2,
         0,
         with(with(any, range(53, 63)), range(64, 66))},
        {"a plane: only the common rows", {mid, none, VehicleClass::Plane, true, true, true}, 2, 0, any},
        {"yacht by air",
         {mid, none, VehicleClass::Helicopter, false, true},
         2,
         0,
         with(with(any, range(36, 48)), range(67, 69))},
        {"a crew of 16", {16, none, VehicleClass::Plane}, 2, 0, with(any, range(15, 16))},
        {"a crew of 5", {5, none, VehicleClass::Plane}, 2, 0, with(any, range(17, 18))},
        {"a crew of 6", {6, none, VehicleClass::Plane}, 2, 0, any},
        {"last job won", {mid, none, VehicleClass::Plane}, 1, 0, with(any, range(19, 20))},
        {"last job lost with dead", {mid, none, VehicleClass::Plane}, 0, 2, with(any, range(21, 22))},
        {"last job lost, nobody killed", {mid, none, VehicleClass::Plane}, 0, 0, any},
        {"the chauffeur's own rows", {mid, 2, VehicleClass::Car}, 2, 0, with(with(any, car), range(80, 82))},
        {"the pilot's own rows",
         {mid, 0, VehicleClass::Helicopter},
         2,
         0,
         with(with(any, range(36, 48)), range(72, 75))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allowed(c.ride, c.last_job, c.killed), c.rows) << c.what;
}

TEST(DriverRowFilter, HistoryIsPreferredUntilExhausted) {
    TalkState talk;
    // A plane with a middling crew and no persona leaves just the 20 common rows, so 20 draws use
    // them all up.
    const RideContext ride{10, 0xFF, VehicleClass::Plane};
    const std::set<u16> any = allowed(ride);
    std::set<u16> seen;
    for (u64 draw = 0; draw < any.size(); ++draw) {
        const std::optional<u16> id = pick_talk_line(talk, ride, mix(draw));
        ASSERT_TRUE(id.has_value());
        EXPECT_TRUE(seen.insert(*id).second) << *id; // never a row from the history
        // The history is what pick_talk_line avoids, so the pick has to be recorded before the
        // next draw or a row could come twice.
        talk.conversation_history.push_back(*id);
    }
    EXPECT_EQ(seen, any);
    // Every allowed row had: any of them again.
    for (u64 draw = 0; draw < 50; ++draw)
        EXPECT_TRUE(any.count(pick_talk_line(talk, ride, mix(draw)).value()));
}

TEST(DriverIdleChat, Windows) {
    TalkState talk;
    const u64 start = 3'600'000;
    const u64 seed = 77;
    EXPECT_FALSE(idle_chat_due(talk, seed, start, start + 13999));
    EXPECT_TRUE(idle_chat_due(talk, seed, start, start + 14000));
    // A chat from an earlier ride does not count: the 14 s opening wait applies again, not the
    // longer gap between two chats.
    talk.idle_chat_ms = start - 1; // before this ride
    EXPECT_TRUE(idle_chat_due(talk, seed, start, start + 14000));
    talk.idle_chat_ms = start + 14000;
    // The gap is drawn from the seed and the time of the last chat, so it stays the same however
    // often it is asked about, and changes with the next chat. The remainder is at most 19999,
    // which gives 28000 to 47999 ms.
    const u64 gap = 28000 + mix(seed ^ talk.idle_chat_ms) % 20000;
    EXPECT_FALSE(idle_chat_due(talk, seed, start, talk.idle_chat_ms + gap - 1));
    EXPECT_TRUE(idle_chat_due(talk, seed, start, talk.idle_chat_ms + gap));
    // Between 28 and 48 s, whatever the seed.
    for (u64 s = 0; s < 200; ++s) {
        // One below the shortest gap and, on the next line, one above the longest, so both hold
        // for any draw.
        EXPECT_FALSE(idle_chat_due(talk, s, start, talk.idle_chat_ms + 27999));
        EXPECT_TRUE(idle_chat_due(talk, s, start, talk.idle_chat_ms + 48000));
    }
    // A waiting question overrides both waits: it is due 1 ms into the ride, even though the last
    // chat is stamped later than that.
    talk.ask_pending = true;
    EXPECT_TRUE(idle_chat_due(talk, seed, start, start + 1));
    // A line still queued blocks everything, the pending question included, so two conversations
    // cannot overlap.
    talk.ride_queue.push_back({"Wait.", 0, ride_line_kind::kAskDriver});
    EXPECT_FALSE(idle_chat_due(talk, seed, start, start + 100000));
}

class DriverDialogue : public TalkWorld {
protected:
    // A driver at the wheel of a car beside the boss.
    void SetUp() override {
        TalkWorld::SetUp();
        driver_ = crew_ped({103, 200, 10});
        car_ = game().spawn(standin::Kind::Vehicle, {{103, 200, 10}});
        game().put_in_seat(driver_, car_, -1);
        driver_h_ = handle(driver_);
        car_h_ = handle(car_);
        // Built with the same seed the tests pass to the dialogue calls; another seed could give
        // the driver another name.
        name_ = speaker_display_name(driver_h_, kSeed);
    }
    // One tick of both queues at the same clock reading, with speech switched on.
    void pump() {
        pump_speech_queue(context(), now(), talk, true);
        (void)pump_ride_dialogue(context(), now(), talk, std::nullopt, std::nullopt, kSeed);
    }
    static constexpr u64 kSeed = 424242;
    standin::EntityRef driver_, car_;
    Handle driver_h_, car_h_;
    std::string name_;
};

TEST_F(DriverDialogue, AConversationPlaysOneLineEveryFiveAndAHalfSeconds) {
    const std::vector<std::string> lines = {"One.", "Two.", "Three.", "Four."};
    const u64 t0 = now();
    start_ride_conversation(CallCtx{context(), now()}, talk, true, driver_h_, car_h_, kSeed, lines);
    std::vector<std::pair<u64, std::string>> heard;
    // Collects the opening line before the first pump, which shows that starting a conversation
    // speaks without waiting for a tick.
    for (const SpeechRequest& r : said())
        heard.push_back({now() - t0, r.text});
    // 5500 ms is exactly 22 steps, so each line falls due on a step and is heard with no delay.
    for (int step = 0; step < 80; ++step) { // 20 s in the prompt task's 250 ms steps
        wait(250);
        pump();
        for (const SpeechRequest& r : said()) {
            heard.push_back({now() - t0, r.text});
            EXPECT_EQ(r.speaker, name_);
        }
    }
    const std::vector<std::pair<u64, std::string>> want = {
        {0, "One."}, {5500, "Two."}, {11000, "Three."}, {16500, "Four."}};
    EXPECT_EQ(heard, want);
}

TEST_F(DriverDialogue, TheRestIsDroppedWithOneLogLineWhenTheDriverIsFar) {
    const std::vector<std::string> lines = {"One.", "Two.", "Three.", "Four."};
    start_ride_conversation(CallCtx{context(), now()}, talk, true, driver_h_, car_h_, kSeed, lines);
    EXPECT_EQ(said().size(), 1u);
    wait(5500);
    pump();
    EXPECT_EQ(said().size(), 1u);
    // The boss walks off: the car is now 31 m away.
    move_to(player(), {134, 200, 10});
    // 15 s of ticks, more than the 11 s the last two lines would have needed, so silence means
    // they were dropped and not merely late.
    for (int step = 0; step < 60; ++step) {
        wait(250);
        pump();
    }
    EXPECT_TRUE(said().empty());
    EXPECT_TRUE(talk.ride_queue.empty());
    const std::vector<std::string> log = log_messages(host());
    // Exactly one entry although 60 ticks ran: once the queue is emptied there is nothing left to
    // drop or log.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "vellmark: dropped queued driver ride dialogue (driver removed or > 30 m away)"),
              1);
}

TEST_F(DriverDialogue, AskingTheDriverAnswersWithARowAndKeepsHistory) {
    const RideContext ride{10, static_cast<u8>(DriverRole::StreetWheelman), VehicleClass::Car};
    const u64 start = now();
    // Without this the call would stay silent, since the ride has only just begun.
    talk.ask_pending = true;
    ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, start, ride);
    ASSERT_EQ(talk.conversation_history.size(), 1u);
    // The id in the history tells which row was drawn, so the checks below need not repeat the
    // draw.
    const DriverConversation& row = kDriverConversations[talk.conversation_history[0]];
    EXPECT_TRUE(conversation_allowed(talk.conversation_history[0], ride, talk.last_job, 0));
    const std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, row.lines[0]);
    EXPECT_EQ(out[0].priority, ride_line_kind::kAskDriver);
    EXPECT_TRUE(talk.ask_answered);
    EXPECT_FALSE(talk.ask_pending);
    // The first line is already out, so a row of 3 lines leaves 2 in the queue.
    ASSERT_EQ(talk.ride_queue.size(), row.count - 1u);
    EXPECT_EQ(talk.ride_queue[0].due_ms, now() + 5500);
    EXPECT_EQ(talk.ride_queue[0].kind, ride_line_kind::kAskDriver);

    // The history keeps the 59 newest.
    talk.ride_queue.clear();
    // No question is pending any more, so these are idle chats. Waiting 60 s clears the longest
    // gap of just under 48 s, and emptying the queue keeps leftovers from blocking the next one.
    // The car allows fewer than 59 rows, so the full history holds repeats.
    for (int i = 0; i < 70; ++i) {
        wait(60000);
        ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, start, ride);
        talk.ride_queue.clear();
    }
    EXPECT_EQ(talk.conversation_history.size(), kConversationHistoryMax);
}

TEST_F(DriverDialogue, AnAskThatSaysNothingPutsTheIdBack) {
    const RideContext ride{10, 0xFF, VehicleClass::Car};
    talk.ask_pending = true;
    talk.speech_queue.resize(kCrewSpeechChunksMax); // a full queue takes no new line
    // The driver counts as still talking, so the answer cannot go out at once and would need a
    // place in the full queue.
    talk.busy_until_ms = now() + 60000;
    for (QueuedLine& l : talk.speech_queue)
        l.speaker = driver_h_;
    ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, now(), ride);
    // The row was not heard, so it must stay fresh for the next draw. Its remaining lines are not
    // queued either, or the conversation would start in the middle.
    EXPECT_TRUE(talk.conversation_history.empty());
    EXPECT_FALSE(talk.ask_answered);
    EXPECT_TRUE(talk.ride_queue.empty());
    EXPECT_EQ(log_messages(host()).back(), "vellmark: ask the driver: no line went out (not counted)");
}

TEST_F(DriverDialogue, AnAskTheSpeechRefusesPutsTheIdBack) {
    const RideContext ride{10, 0xFF, VehicleClass::Car};
    // This second's speech events are used up: the answer is refused, with nothing queued.
    for (u32 i = 0; i < kSpeechEventsPerWindow; ++i)
        ASSERT_TRUE(say_crew_line(context(), now(), talk, true, driver_h_, name_, "Hm.", {}));
    (void)said();
    // The filler lines were drained just above, so anything said() returns from here on would be
    // the answer.
    talk.ask_pending = true;
    ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, now(), ride);
    EXPECT_TRUE(said().empty());
    // The refusal is counted once, for the first line; the rest of the row is not tried.
    EXPECT_EQ(talk.refused, 1u);
    EXPECT_TRUE(talk.conversation_history.empty());
    EXPECT_FALSE(talk.ask_answered);
    EXPECT_TRUE(talk.ride_queue.empty());
    EXPECT_EQ(log_messages(host()).back(), "vellmark: ask the driver: no line went out (not counted)");
}

TEST_F(DriverDialogue, IdleChatIsSaidAtOnceAndSpeechOffEmptiesTheRide) {
    const RideContext ride{10, 0xFF, VehicleClass::Car};
    const u64 start = now();
    // With no question pending the idle-chat windows decide.
    ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, start, ride);
    EXPECT_TRUE(said().empty()); // not within the first 14 s
    wait(14000);
    ask_the_driver(context(), now(), talk, true, driver_h_, car_h_, kSeed, start, ride);
    const std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].priority, 0);
    EXPECT_EQ(log_messages(host()).back(), "vellmark: speech [" + name_ + "] " + out[0].text + " (ride chat)");
    // Only a reply to a question counts as an answer, not chat the driver starts himself.
    EXPECT_FALSE(talk.ask_answered);
    // Holds for whichever row was drawn, because every row has at least 2 lines.
    EXPECT_FALSE(talk.ride_queue.empty());
    ask_the_driver(context(), now(), talk, false, driver_h_, car_h_, kSeed, start, ride);
    EXPECT_TRUE(talk.ride_queue.empty());
}

TEST_F(DriverDialogue, DroppingByKind) {
    talk.ride_queue = {
        {"a", 1, ride_line_kind::kChat}, {"b", 2, ride_line_kind::kAskDriver}, {"c", 3, ride_line_kind::kConversation}};
    // A separate copy, so both drops start from the same three lines.
    TalkState other = talk;
    drop_ride_conversation_lines(talk);
    EXPECT_EQ(talk.ride_queue.size(), 2u);
    // Idle chat goes together with the answers: "a" and "b" both leave and only the conversation
    // line stays.
    drop_ask_driver_lines(other);
    ASSERT_EQ(other.ride_queue.size(), 1u);
    EXPECT_EQ(other.ride_queue[0].text, "c");
}

TEST_F(DriverDialogue, LinesByClass) {
    struct Case {
        VehicleClass c;
        std::span<const std::string_view> greeting;
    };
    // Classes share greetings: a plane uses the car's and a seaplane the boat's.
    const Case cases[] = {
        {VehicleClass::Car, driver_lines::kGreetingCar},
        {VehicleClass::Plane, driver_lines::kGreetingCar},
        {VehicleClass::Helicopter, driver_lines::kGreetingHelicopter},
        {VehicleClass::Boat, driver_lines::kGreetingBoat},
        {VehicleClass::Seaplane, driver_lines::kGreetingBoat},
    };
    for (const Case& c : cases) {
        // Moves past the one-second limit on speech events and gives the greeting draw a new clock
        // value.
        wait(1000);
        ASSERT_TRUE(driver_greeting_line(context(), now(), talk, true, driver_h_, c.c, kSeed));
        const std::vector<SpeechRequest> out = said();
        ASSERT_EQ(out.size(), 1u);
        // Repeats the draw with the same clock and seed. This works only because the clock has not
        // moved since the line was said.
        EXPECT_EQ(out[0].text, c.greeting[mix(now() ^ kSeed) % c.greeting.size()]);
        EXPECT_EQ(out[0].priority, 2);
    }
    // Five different clock values would show up as different texts if the line were drawn.
    for (int i = 0; i < 5; ++i) { // a car's delivery line never changes
        wait(1000);
        ASSERT_TRUE(arrival_line_by_class(context(), now(), talk, true, driver_h_, VehicleClass::Car, kSeed));
        EXPECT_EQ(said_texts(), std::vector<std::string>{"Pulled up for you, boss."});
    }
    wait(1000);
    ASSERT_TRUE(arrival_line_with_subtitle(context(), now(), talk, true, driver_h_, kSeed));
    EXPECT_EQ(said()[0].priority, 3);
    const standin::ScreenText& sub = game().screen_texts().back();
    EXPECT_EQ(sub.text, name_ + ": Pulled up for you, boss.");
    EXPECT_EQ(sub.duration_ms, 4500u);
    wait(1000);
    ASSERT_TRUE(wanted_complaint_line(context(), now(), talk, true, driver_h_, kSeed, true));
    // With the last argument true the line comes from kLeaving, picked by the same clock and seed
    // draw.
    EXPECT_EQ(said_texts(), std::vector<std::string>{std::string(driver_lines::kLeaving[mix(now() ^ kSeed) % 3])});
}

} // namespace
