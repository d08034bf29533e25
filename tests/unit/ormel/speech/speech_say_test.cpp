// A mod's lines: say_line checks and completes a line, send_speech_event carries it
// as "ormel.speech" (here into the mod's own queue, without a bus), and the events
// pump's decoder reads back what was sent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel/events/speech_request.h"
#include "ormel/speech/say.h"

namespace {

using namespace ormel;

constexpr u64 T = 5 * 3600 * 1000ull;

// Each test gets its own mod context and one living ped. Nothing connects the context to a bus, so
// accepted requests stay in ctx.local_events, where sent() reads only the newest; a test that
// checks several requests has to look after each send.
class SayLine : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ped_ = ped(game().spawn(standin::Kind::Ped, {{100, 200, 10}}));
        define_style(ctx, {"crew", "Crew", 0x2605, 0x112233, 1.5f});
    }
    const Ped& someone() const { return *ped_; }
    // The last request in the mod's queue, as a receiver decodes it.
    std::optional<SpeechRequest> sent() {
        if (ctx.local_events.empty())
            return std::nullopt;
        const LocalEvent& e = ctx.local_events.back();
        EXPECT_EQ(e.name, "ormel.speech");
        EXPECT_EQ(e.sender, "ormel-test");
        std::optional<std::vector<EventValue>> v = decode_event_payload(e.payload);
        return v ? speech_request_of(*v) : std::nullopt;
    }

    ModContext ctx{"ormel-test"};
    std::optional<Ped> ped_;
};

// Builds the options of one table row in a single expression. The lambdas capture nothing, which
// lets them convert to the plain function pointer taken here.
SayOptions with(void (*set)(SayOptions&)) {
    SayOptions o;
    set(o);
    return o;
}

TEST_F(SayLine, TheLineIsCompletedFromOptionsStyleAndDefaults) {
    struct Case {
        const char* what;
        SayOptions options;
        float duration, size;
        std::string speaker;
        u32 colour;
        i32 icon;
        u8 mode, priority;
    };
    const float nan = std::nanf("");
    // A duration counts only with its flag: 5 without duration_given stays 0, while flagged values
    // are held to 0.5 to 30 (60 gives 30, 0.1 gives 0.5). Priority 7 comes out as 3. The expected
    // floats are exactly representable, so EXPECT_EQ can compare them without a tolerance.
    const Case cases[] = {
        {"defaults", {}, 0, 1, "", 0x9FC3EA, -1, 0, 0},
        {"long", with([](SayOptions& o) { o.duration_given = true, o.duration = 60; }), 30, 1, "", 0x9FC3EA, -1, 0, 0},
        {"short", with([](SayOptions& o) { o.duration_given = true, o.duration = 0.1f; }), 0.5f, 1, "", 0x9FC3EA, -1, 0,
         0},
        {"not given", with([](SayOptions& o) { o.duration = 5; }), 0, 1, "", 0x9FC3EA, -1, 0, 0},
        {"style", with([](SayOptions& o) { o.style = "crew"; }), 0, 1.5f, "Crew", 0x112233, 0x2605, 0, 0},
        {"over the style", with([](SayOptions& o) {
             // What the options name wins over the style; what they leave out, here the size 1.5,
             // still comes from it. The colour keeps its low 24 bits: 0x12345678 becomes 0x345678.
             o.style = "crew", o.speaker = "Bob", o.colour_given = true, o.colour = 0x12345678, o.icon = 0x2665;
         }),
         0, 1.5f, "Bob", 0x345678, 0x2665, 0, 0},
        {"icon outside the 17", with([](SayOptions& o) { o.icon = 'A'; }), 0, 1, "", 0x9FC3EA, -1, 0, 0},
        {"mode and priority", with([](SayOptions& o) { o.mode = 2, o.priority = 7; }), 0, 1, "", 0x9FC3EA, -1, 2, 3},
    };
    u64 now = T;
    for (const Case& c : cases) {
        now += 1000; // a window of its own
        ASSERT_TRUE(say_line(ctx, now, someone(), "  Get in!  ", c.options).is_ok()) << c.what;
        std::optional<SpeechRequest> r = sent();
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->kind, SpeechRequest::Kind::Say);
        EXPECT_EQ(r->entity, someone().object());
        EXPECT_EQ(r->handle, someone().handle());
        EXPECT_EQ(r->text, "Get in!") << c.what;
        EXPECT_EQ(r->duration, c.duration) << c.what;
        EXPECT_EQ(r->size, c.size) << c.what;
        EXPECT_EQ(r->speaker, c.speaker) << c.what;
        EXPECT_EQ(r->colour, c.colour) << c.what;
        EXPECT_EQ(r->icon, c.icon) << c.what;
        EXPECT_EQ(r->mode, c.mode) << c.what;
        EXPECT_EQ(r->priority, c.priority) << c.what;
    }
    // A style's size outside 0.5 to 2 is clamped, one that is not finite counts 1.
    define_style(ctx, {"big", {}, -1, 0, 5});
    define_style(ctx, {"odd", {}, -1, 0, nan});
    SayOptions big;
    big.style = "big";
    ASSERT_TRUE(say_line(ctx, now + 1000, someone(), "Hey", big).is_ok());
    EXPECT_EQ(sent()->size, 2.0f);
    big.style = "odd";
    ASSERT_TRUE(say_line(ctx, now + 1001, someone(), "Hey", big).is_ok());
    EXPECT_EQ(sent()->size, 1.0f);
}

TEST_F(SayLine, TextsAreCutOnACharacterBoundary) {
    // The single-byte 'a' shifts the two-byte characters onto odd offsets, so that one of them
    // takes bytes 279 and 280. A cut at 280 bytes would keep only its first half; the line
    // therefore ends before it, at 279 bytes.
    std::string text = "a";
    for (int i = 0; i < 150; ++i)
        text += "\xC3\xA9"; // 301 bytes; byte 280 is inside a character
    SayOptions o;
    o.speaker = std::string(41, 'n');
    ASSERT_TRUE(say_line(ctx, T, someone(), text, o).is_ok());
    EXPECT_EQ(sent()->text, text.substr(0, 279));
    EXPECT_EQ(sent()->speaker, std::string(40, 'n'));
    o.speaker.reset();
    ASSERT_TRUE(say_line(ctx, T, someone(), std::string(300, 'x'), o).is_ok());
    EXPECT_EQ(sent()->text, std::string(280, 'x'));
    // Bytes that are not UTF-8 go out replaced, so that the receiver can read them.
    ASSERT_TRUE(say_line(ctx, T, someone(), "ok \xFF", o).is_ok());
    EXPECT_EQ(sent()->text, "ok \xEF\xBF\xBD");
}

TEST_F(SayLine, ErrorsComeBeforeAnythingIsSent) {
    SayOptions o;
    o.style = "nope";
    Status r = say_line(ctx, T, someone(), "Hi", o);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(r.error().text(), "no such speech style (define_style)");
    r = say_line(ctx, T, someone(), " \t\n ", {});
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().text(), "empty speech line");
    const standin::EntityRef gone = game().spawn(standin::Kind::Ped, {{0, 0, 0}});
    // The Ped is taken while the entity still exists and outlives it, so say_line gets a handle
    // whose entity has gone and has to notice that itself.
    const Ped p = ped(gone);
    game().remove(gone);
    EXPECT_EQ(say_line(ctx, T, p, "Hi", {}).error().kind(), ErrorKind::EntityGone);
    EXPECT_TRUE(ctx.local_events.empty());
    // None of them used the rate window.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(say_line(ctx, T, someone(), "Hi " + std::to_string(i), {}).is_ok());
}

TEST_F(SayLine, TwelveRequestsAWindow) {
    SpeechRequest clear_mod;
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(send_speech_event(ctx, T + i * 80, clear_mod).is_ok()) << i;
    // The 12 sends took place from T to T + 880, so the window that opened at T is full and still
    // open at T + 999. The next check shows that say_line draws on the same allowance as
    // send_speech_event.
    EXPECT_EQ(send_speech_event(ctx, T + 999, clear_mod).error().kind(), ErrorKind::Busy);
    EXPECT_EQ(say_line(ctx, T + 999, someone(), "Hi", {}).error().kind(), ErrorKind::Busy);
    // One second after the first request a new window starts.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(send_speech_event(ctx, T + 1000 + i, clear_mod).is_ok()) << i;
    // The second window counts from its own first request at T + 1000, so it is still full at T +
    // 1999.
    EXPECT_EQ(send_speech_event(ctx, T + 1999, clear_mod).error().kind(), ErrorKind::Busy);
    EXPECT_TRUE(send_speech_event(ctx, T + 5000, clear_mod).is_ok());
    // 12 + 12 + 1 accepted requests; the three refused ones left nothing in the queue.
    EXPECT_EQ(ctx.local_events.size(), 25u);
    EXPECT_EQ(sent()->kind, SpeechRequest::Kind::ClearMod);
    SpeechRequest clear;
    clear.kind = SpeechRequest::Kind::Clear;
    // This value needs more than 32 bits, so a payload that narrowed it would fail the comparison
    // of the whole request below.
    clear.entity = 0x7FF612345678;
    clear.handle = 0xABCDEF;
    ASSERT_TRUE(send_speech_event(ctx, T + 5001, clear).is_ok());
    EXPECT_EQ(*sent(), clear);
}

TEST(SpeechStyles, ASecondDefinitionReplacesTheFirstWhereItStands) {
    ModContext ctx{"ormel-test"};
    define_style(ctx, {"crew", "Crew", -1, 1, 1});
    define_style(ctx, {"boss", "Boss", -1, 2, 1});
    // Same name as the first style: its fields are replaced at index 0, and the list keeps two
    // entries with boss still at index 1.
    define_style(ctx, {"crew", "Team", 0x2605, 3, 1.2f});
    ASSERT_EQ(ctx.speech.styles.size(), 2u);
    EXPECT_EQ(ctx.speech.styles[0].name, "crew");
    EXPECT_EQ(ctx.speech.styles[0].speaker_label, "Team");
    EXPECT_EQ(ctx.speech.styles[0].colour, 3u);
    EXPECT_EQ(ctx.speech.styles[1].name, "boss");
}

} // namespace
