// The speech lines in the running tick: the host choice, the events pump admitting
// "ormel.speech" requests into the board, and the speech phase keeping the board
// only while this mod hosts.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/ring.h"
#include "ormel/events/speech_request.h"
#include "ormel/runtime.h"
#include "ormel/speech/speech_host.h"

namespace {

using namespace ormel;
using namespace bus_test;

// Tests who draws speech and what happens to lines sent over the shared bus block, first by
// calling the host choice on tables filled by hand, then by running whole frames. The host is the
// live mod whose speech_host export holds the largest number. In the running tests a sent event
// waits in the ring until the next tick, which admits it to the board, logs its fate and then does
// the upkeep. The host check comes round only about once a second, so a test that changes the bus
// has to tick that far before it sees an effect.
struct Row {
    std::string owner, value;
    bool alive = true;
    u8 kind = bus::kKindSpeech;
    std::string name = "speech_host";
};

using SpeechHostTable = BusFixture;

TEST_F(SpeechHostTable, TheLargestValueWinsAndTheFirstOnATie) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool hosts;
    };
    // A value counts only as plain decimal digits, with one leading plus allowed, that fit in 32
    // bits. Anything else is 0 but still takes part: "x" listed before "0" is a tie and wins by
    // order.
    const Case cases[] = {
        {"alone", {{"me", "1"}}, true},
        {"tie: list order", {{"other", "1"}, {"me", "1"}}, false},
        {"tie, me first", {{"me", "1"}, {"other", "1"}}, true},
        {"larger", {{"other", "1"}, {"me", "2"}}, true},
        {"plus sign", {{"other", "+3"}, {"me", "2"}}, false},
        {"not a number counts 0", {{"other", "x"}, {"me", "1"}}, true},
        {"not a number ties with 0", {{"other", "x"}, {"me", "0"}}, false},
        {"empty counts 0", {{"other", ""}, {"me", "1"}}, true},
        {"a lone plus counts 0", {{"other", "+"}, {"me", "1"}}, true},
        {"past 32 bits counts 0", {{"other", "4294967296"}, {"me", "1"}}, true},
        {"32 bits", {{"other", "4294967295"}, {"me", "4294967294"}}, false},
        {"spaces count 0", {{"other", " 7"}, {"me", "1"}}, true},
        {"digits then text count 0", {{"other", "7a"}, {"me", "1"}}, true},
        {"a dead owner", {{"other", "9", false}, {"me", "1"}}, true},
        {"another kind", {{"other", "9", true, bus::kKindPad}, {"me", "1"}}, true},
        {"another name", {{"other", "9", true, bus::kKindSpeech, "speech_hosts"}, {"me", "1"}}, true},
        {"a prefix of the name", {{"other", "9", true, bus::kKindSpeech, "speech"}, {"me", "1"}}, true},
        {"a winner whose name only starts like mine", {{"meme", "9"}, {"me", "1"}}, false},
        {"none", {}, false},
    };
    bus::Block* b = map_region(0);
    ASSERT_NE(b, nullptr);
    write_header(b);
    const u64 now = 5 * 3600 * 1000ull;
    const BusAttachment att{BusState::Attached, 40, b, 0};
    for (const Case& c : cases) {
        // Both tables are cleared for each case, or rows of a longer case would stay behind. The
        // zeros also end the names and values copied in below without a NUL.
        std::memset(static_cast<void*>(b->mods), 0, sizeof b->mods);
        std::memset(static_cast<void*>(b->exports), 0, sizeof b->exports);
        for (u32 i = 0; i < c.rows.size(); ++i) {
            const Row& r = c.rows[i];
            // A slot last stamped 100 ms ago is alive; one stamped 6000 ms ago counts as dead, and
            // its export must be passed over.
            occupy_slot(b, i, r.owner, r.alive ? now - 100 : now - 6000);
            bus::Export& e = b->exports[3 * i + 1]; // rows need not be packed
            // An export names its owner as the slot index plus one, because 0 marks a free entry.
            e.owner = static_cast<u16>(i + 1);
            e.kind = r.kind;
            std::memcpy(e.name, r.name.data(), r.name.size());
            std::memcpy(e.value, r.value.data(), r.value.size());
        }
        EXPECT_EQ(speech_host_on_bus(att, "me", now), c.hosts) << c.what;
    }
    // A value filling its whole field without a NUL counts 0.
    std::memset(b->exports[1].value, '9', bus::kValueField);
    EXPECT_FALSE(speech_host_on_bus(att, "me", now));
    // A default attachment is not attached to a block, so this mod cannot be the host.
    EXPECT_FALSE(speech_host_on_bus(BusAttachment{}, "me", now));
}

class SpeechLines : public BusFixture {
protected:
    // The registration set by start() does not belong to the fixture, so it is taken back here
    // before the base class tears down the rest.
    void TearDown() override {
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    // Starts the runtime with the given settings text. The host options and the registration have
    // to be in place before the first hook entry, after which the runtime must be running; the
    // board can be used once the tick below has made this mod the host.
    void start(std::string settings = "") {
        standin::HostOptions o;
        o.embedded_settings = std::move(settings);
        reinstall(o);
        testing_only::set_registration([](Registrar&) {});
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
        tick(); // the first host check
        // The board is all these tests look at: without a game image to draw over, the
        // drawing leaves it alone (its fake entities would be cleared as gone peds).
        ORMEL_LINK.image_base = 0;
    }
    // One call is one frame. The clock moves first, so the frame already sees the new time and any
    // check that fell due.
    void tick(u64 ms = 16) {
        host().advance_ms(ms);
        ormel_input_hook_entry();
    }
    RuntimeState& state() { return *runtime_cell().state; }
    BusAttachment attachment() { return state().context.borrow_shared()->bus; }
    // Success means only that the ring took the event, even a malformed one; its effect shows
    // after the next tick.
    void send(std::vector<EventValue> values) {
        ASSERT_EQ(bus_send_event(attachment(), "ormel.speech", values).value(), true);
    }
    // Builds a complete request of 12 values, which the tests then spoil by position: 0 is the
    // version, 2 the entity, 3 the handle, 4 the text and 9 the priority. The fixed handle 7 is
    // the "/7" in the logged lines.
    static std::vector<EventValue> say(i64 entity, std::string_view text, i64 priority = 1) {
        return {EventValue::of_int(1),        EventValue::of_text("say"), EventValue::of_int(entity),
                EventValue::of_int(7),        EventValue::of_text(text),  EventValue::of_float(0),
                EventValue::of_text("Bob"),   EventValue::of_int(0xFF),   EventValue::of_int(0),
                EventValue::of_int(priority), EventValue::of_float(1),    EventValue::of_text("")};
    }
    usize speakers() { return state().speech.board.speakers.size(); }
    usize logged_starting(std::string_view prefix) {
        usize n = 0;
        for (const std::string& m : messages())
            n += m.starts_with(prefix);
        return n;
    }
};

TEST_F(SpeechLines, TheHostAdmitsLinesFromTheRingAndLogsTheirFate) {
    start();
    EXPECT_EQ(count_logged("speech: this mod draws every mod's speech lines"), 1u);
    // Both requests are read in the same frame: the first starts and the second is dropped as a
    // repeat. The entity needs more than 32 bits, so cutting it short would show in the logged
    // number.
    send(say(0x7FF600001000, "Get in!"));
    send(say(0x7FF600001000, "Get in!"));
    tick();
    ASSERT_EQ(speakers(), 1u);
    EXPECT_EQ(state().speech.board.speakers[0].shown->line.sender, "ormel-vellmark");
    EXPECT_TRUE(logged("speech: line from ormel-vellmark on ped 0x7ff600001000/7: Started"));
    EXPECT_TRUE(logged("speech: line from ormel-vellmark on ped 0x7ff600001000/7: Dropped(\"the ped just said that\")"));
    // Half a minute of checks: the answer stays, and so does the single log line.
    for (int i = 0; i < 30; ++i)
        tick(1000);
    EXPECT_EQ(count_logged("speech: this mod draws every mod's speech lines"), 1u);
    EXPECT_EQ(speakers(), 0u); // the line ended and the speaker left
}

TEST_F(SpeechLines, MalformedRequestsLeaveTheBoardAsItWas) {
    start();
    send(say(0x1000, "first"));
    tick();
    ASSERT_EQ(speakers(), 1u);
    // A copy, because the next tick works on the board itself; "after" below is a reference to the
    // live one.
    const SpeechBoard before = state().speech.board;
    // Ten of the 12 values remain, the last being the priority, so every value present is well
    // formed and only the count is wrong.
    std::vector<EventValue> short_say = say(0x2000, "too few");
    short_say.pop_back();
    short_say.pop_back();
    std::vector<EventValue> wrong_kind = say(0x2000, "a text for a number");
    wrong_kind[9] = EventValue::of_text("1");
    std::vector<EventValue> version0 = say(0x2000, "version 0");
    version0[0] = EventValue::of_int(0);
    std::vector<EventValue> bad_handle = say(0x2000, "handle");
    bad_handle[3] = EventValue::of_int(-1);
    for (auto* v : {&short_say, &wrong_kind, &version0, &bad_handle})
        send(*v);
    send({EventValue::of_int(1), EventValue::of_text("clear")}); // no entity
    send({EventValue::of_int(1), EventValue::of_text("shout")});
    tick();
    const SpeechBoard& after = state().speech.board;
    ASSERT_EQ(after.speakers.size(), 1u);
    EXPECT_EQ(after.speakers[0].entity, before.speakers[0].entity);
    EXPECT_EQ(after.speakers[0].shown->line.text, "first");
    EXPECT_EQ(after.speakers[0].remembered.size(), before.speakers[0].remembered.size());
    // The one fate logged is that of "first"; a malformed request is not given a fate at all.
    EXPECT_EQ(logged_starting("speech: line from"), 1u);
}

TEST_F(SpeechLines, SpeechOffAdmitsNothing) {
    start("[speech]\nenabled = false\n");
    // Sending still succeeds with speech turned off, because the ring takes the event; the line is
    // stopped when the frame comes to admit it.
    send(say(0x1000, "nobody hears this"));
    tick();
    EXPECT_EQ(speakers(), 0u);
    EXPECT_EQ(logged_starting("speech: line from"), 0u);
}

TEST_F(SpeechLines, TheLogStopsAtSixtyLines) {
    start();
    for (int round = 0; round < 4; ++round) {
        // Four rounds of 20 peds make 80 fates, more than the log allows. The text changes with
        // each round and 30 seconds pass in between, so the later lines are not mere repeats.
        for (int i = 0; i < 20; ++i)
            send(say(0x1000 + i, "line " + std::to_string(round)));
        tick(30000);
    }
    EXPECT_EQ(logged_starting("speech: line from"), kSpeechLogMax);
    // The counter stops at the limit too and does not go on counting the lines left unlogged.
    EXPECT_EQ(state().speech.log_lines, kSpeechLogMax);
}

TEST_F(SpeechLines, AnotherHostEmptiesTheBoardAndTheAnswerIsLoggedOnChange) {
    start();
    send(say(0x1000, "mine"));
    tick();
    ASSERT_EQ(speakers(), 1u);
    // Another framework mod, alive, publishes a larger value.
    bus::Block* b = reinterpret_cast<bus::Block*>(bus::candidate_address(0));
    const u32 other = attachment().slot + 1;
    // The largest possible time stamp keeps the other mod alive however far the test moves the
    // clock, as nothing renews the stamp.
    occupy_slot(b, other, "ormel-other", ~u64{0});
    bus::Export* free = nullptr;
    for (bus::Export& e : b->exports)
        if (e.owner == 0 && !free)
            free = &e;
    ASSERT_NE(free, nullptr);
    free->owner = static_cast<u16>(other + 1);
    free->kind = bus::kKindSpeech;
    // Twelve bytes are the 11 letters and the NUL, and two bytes are the digit and its NUL; the
    // value ends at that NUL.
    std::memcpy(free->name, "speech_host", 12);
    std::memcpy(free->value, "2", 2);
    tick(500);
    EXPECT_EQ(speakers(), 1u); // the next check is not due yet
    tick(500);
    EXPECT_TRUE(logged("speech: another mod draws speech lines"));
    EXPECT_EQ(speakers(), 0u);
    // Lines still reach the board; a mod that does not host drops them each frame
    // and logs no fates.
    send(say(0x1000, "still mine"));
    tick();
    EXPECT_EQ(speakers(), 0u);
    EXPECT_EQ(logged_starting("speech: line from"), 1u);
    // The other mod goes: this one hosts again, said once.
    free->owner = 0;
    tick(1000);
    // A second check with the same answer must add no line: the two counted below are the one from
    // start() and the one from the change back.
    tick(1000);
    EXPECT_EQ(count_logged("speech: this mod draws every mod's speech lines"), 2u);
    EXPECT_EQ(count_logged("speech: another mod draws speech lines"), 1u);
}

TEST_F(SpeechLines, TheHostCheckAndTheUpkeepAreTimedAsTheSpeechPhase) {
    start("[ormel]\nprofile_actions = true\n");
    auto samples = [&] {
        for (const ProfileScope& s : state().context.borrow_shared()->profile.scopes)
            if (s.name == "speech")
                return s.count;
        // The lambda declares no return type, so both returns must have the same type; a plain 0
        // would be an int and would not compile beside the count.
        return u64{0};
    };
    // The first host check ran with an empty board: that frame is one sample.
    EXPECT_EQ(samples(), 1u);
    tick(); // nothing to do: no sample
    EXPECT_EQ(samples(), 1u);
    tick(1000); // the next check
    EXPECT_EQ(samples(), 2u);
    send(say(0x1000, "timed"));
    // Only 16 ms have passed since the last check, so this sample comes from the line on the board
    // and not from the host check.
    tick(); // admitted, kept by the upkeep
    ASSERT_EQ(speakers(), 1u);
    EXPECT_EQ(samples(), 3u);
}

} // namespace
