// The speech event as the pump takes it from a received event's values: every
// position checked, since another copy of any build wrote them.
#include <gtest/gtest.h>

#include "ormel/events/speech_request.h"

namespace {

using namespace ormel;
using V = EventValue;

// Builds the eleven values of a complete say in wire order: version, request word, entity, handle,
// text, duration, speaker, colour, mode, priority, size. The cases below replace values by these
// positions (5 is the duration, 10 the size), so a value inserted here shifts every index used
// with with(). A tail value lands at position 11, where the icon is read.
std::vector<V> say(std::vector<V> tail = {}) {
    std::vector<V> v = {V::of_int(1),        V::of_text("say"), V::of_int(0x1234560), V::of_int(0x4A0201),
                        V::of_text("Hello"), V::of_float(2.5),  V::of_text("Rik"),    V::of_int(0x11223344),
                        V::of_int(2),        V::of_int(1),      V::of_float(1.25)};
    for (V& x : tail)
        v.push_back(std::move(x));
    return v;
}

// Takes the list by value and returns it, so calls nest and one say can have two values replaced.
// The index is not checked: at must be below the list's size, 0 to 10 for a plain say().
std::vector<V> with(std::vector<V> v, usize at, V value) {
    v[at] = std::move(value);
    return v;
}

TEST(SpeechRequestOf, ASayWithEveryValue) {
    std::optional<SpeechRequest> r = speech_request_of(say({V::of_text("\xE2\x98\x85 star")}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SpeechRequest::Kind::Say);
    EXPECT_EQ(r->entity, 0x1234560u);
    EXPECT_EQ(r->handle, 0x4A0201u);
    EXPECT_EQ(r->text, "Hello");
    EXPECT_EQ(r->duration, 2.5f);
    EXPECT_EQ(r->speaker, "Rik");
    // 0x11223344 loses its top byte 0x11 and leaves 0x223344.
    EXPECT_EQ(r->colour, 0x223344u); // 24 bits
    EXPECT_EQ(r->mode, 2);
    EXPECT_EQ(r->priority, 1);
    EXPECT_EQ(r->size, 1.25f);
    // The bytes E2 98 85 are the UTF-8 form of 0x2605; the rest of the text, " star", does not
    // count.
    EXPECT_EQ(r->icon, 0x2605);
}

TEST(SpeechRequestOf, ValuesTakenAsTheBoardTakesThem) {
    struct Case {
        const char* what;
        std::vector<V> values;
        float duration, size;
        u8 mode, priority;
        i32 icon;
    };
    // A row that leaves a value alone expects the one from say(): duration 2.5, size 1.25, mode 2,
    // priority 1. Without a tail value the icon is -1, the same answer as for an icon that is not
    // allowed, so a bad icon costs the icon and not the speech.
    const Case cases[] = {
        {"integer duration and size", with(with(say(), 5, V::of_int(4)), 10, V::of_int(2)), 4, 2, 2, 1, -1},
        {"mode 7 is automatic", with(say(), 8, V::of_int(7)), 2.5f, 1.25f, 0, 1, -1},
        {"priority 9 counts 3", with(say(), 9, V::of_int(9)), 2.5f, 1.25f, 2, 3, -1},
        {"negative priority is ambient", with(say(), 9, V::of_int(-2)), 2.5f, 1.25f, 2, 0, -1},
        {"an icon outside the 17 is none", say({V::of_text("A")}), 2.5f, 1.25f, 2, 1, -1},
        {"an empty icon is none", say({V::of_text("")}), 2.5f, 1.25f, 2, 1, -1},
        {"a duration beyond f32 is automatic", with(say(), 5, V::of_float(1e300)), 0, 1.25f, 2, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<SpeechRequest> r = speech_request_of(c.values);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->duration, c.duration);
        EXPECT_EQ(r->size, c.size);
        EXPECT_EQ(r->mode, c.mode);
        EXPECT_EQ(r->priority, c.priority);
        EXPECT_EQ(r->icon, c.icon);
    }
}

TEST(SpeechRequestOf, ClearsAndRefusals) {
    std::optional<SpeechRequest> clear =
        speech_request_of(std::vector<V>{V::of_int(1), V::of_text("clear"), V::of_int(0x50), V::of_int(7)});
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->kind, SpeechRequest::Kind::Clear);
    EXPECT_EQ(clear->entity, 0x50u);
    EXPECT_EQ(clear->handle, 7u);
    // A version sent as the float 3.0 is accepted, since it is a whole number of at least 1; 1.5
    // and 0 are refused below. A clear_mod needs no values after the request word.
    std::optional<SpeechRequest> clear_mod = speech_request_of(std::vector<V>{V::of_float(3), V::of_text("clear_mod")});
    ASSERT_TRUE(clear_mod);
    EXPECT_EQ(clear_mod->kind, SpeechRequest::Kind::ClearMod);

    // Each row has one defect, so a refusal points at one check. The handle 1 << 32 is 4294967296,
    // one more than a u32 holds, and must not be cut down to 0.
    const std::pair<const char*, std::vector<V>> refused[] = {
        {"nothing", {}},
        {"version 0", {V::of_int(0), V::of_text("clear_mod")}},
        {"version as text", {V::of_text("1"), V::of_text("clear_mod")}},
        {"version 1.5", {V::of_float(1.5), V::of_text("clear_mod")}},
        {"no request word", {V::of_int(1)}},
        {"unknown word", {V::of_int(1), V::of_text("shout")}},
        {"clear without handle", {V::of_int(1), V::of_text("clear"), V::of_int(0x50)}},
        {"clear with a text handle", {V::of_int(1), V::of_text("clear"), V::of_int(0x50), V::of_text("7")}},
        {"handle beyond 32 bits", {V::of_int(1), V::of_text("clear"), V::of_int(0x50), V::of_int(i64{1} << 32)}},
        {"say with ten values",
         [] {
             // Drops the size at position 10, which a say must carry; the icon after it may be
             // left out.
             std::vector<V> v = say();
             v.pop_back();
             return v;
         }()},
        {"say with a numeric line", with(say(), 4, V::of_int(5))},
        {"say with a text colour", with(say(), 7, V::of_text("red"))},
        {"say with a boolean size", with(say(), 10, V::of_bool(true))},
        {"say with a numeric speaker", with(say(), 6, V::of_int(1))},
        {"say with a numeric icon", say({V::of_int(0x2605)})},
    };
    for (const auto& [what, values] : refused)
        EXPECT_FALSE(speech_request_of(values)) << what;
}

// Two separate steps: the first function decodes one character whatever it is, the second lets
// through only the allowed ones. So 'a' comes out of the first although a say with the icon "A"
// ends up with none.
TEST(SpeechRequestOf, TheIconIsTheFirstCharacterWhenItIsAnAllowedOne) {
    EXPECT_EQ(speech_icon_first_char(""), std::nullopt);
    EXPECT_EQ(speech_icon_first_char("a\xE2\x98\x85"), 'a');
    EXPECT_EQ(speech_icon_first_char("\xE2\x98\x85!"), 0x2605);
    EXPECT_EQ(speech_icon_first_char("\xF0\x9F\x98\x80"), 0x1F600);
    EXPECT_EQ(speech_icon_first_char("\xE2\x98"), std::nullopt); // cut short
    EXPECT_EQ(allowed_speech_icon(0x2694), 0x2694);
    EXPECT_EQ(allowed_speech_icon(0x2606), std::nullopt);
    EXPECT_EQ(allowed_speech_icon(-1), std::nullopt);
}

} // namespace
