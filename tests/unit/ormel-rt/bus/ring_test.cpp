// Event payload encoding and the event ring's writer and reader.
#include <cmath>

#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/ring.h"

namespace {

using namespace ormel;
using namespace bus_test;

// Takes ints so that values above 0x7F can stand in the list without a narrowing error; each is
// cast to one char.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(BusValues, EncodingIsTagThenLittleEndianBytes) {
    std::vector<EventValue> values = {EventValue::of_int(-2), EventValue::of_float(1.5), EventValue::of_bool(true),
                                      EventValue::of_text("h\xC3\xA9"),
                                      EventValue::of_packed({1, 2, 0x0304, 0x05060708, 0x090A0B0C})};
    // Int and Float take eight bytes after the tag: -2 is two's complement, and 1.5 is
    // 0x3FF8000000000000, so its last bytes are F8 3F. Text has a two-byte length that counts
    // bytes, not characters: "h" and the two bytes of the accented letter make 3. Packed writes
    // its fields without padding, each low byte first, so 0x0304 becomes 4, 3.
    std::string want = bytes({1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                           // Int -2
                              2, 0,    0,    0,    0,    0,    0,    0xF8, 0x3F,                           // Float 1.5
                              3, 1,                                                                        // Bool
                              4, 3,    0,    'h',  0xC3, 0xA9,                                             // Text
                              5, 1,    2,    4,    3,    8,    7,    6,    5,    0x0C, 0x0B, 0x0A, 0x09}); // Packed
    std::string got = encode_event_payload(values);
    EXPECT_EQ(got, want);
    auto back = decode_event_payload(got);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, values);
    // An empty payload is a valid list of no values, not a failure.
    EXPECT_EQ(decode_event_payload(std::string_view())->size(), 0u);
}

TEST(BusValues, ABrokenPayloadFailsWhole) {
    // In the last case the Bool before the unknown tag is well formed, yet it is not returned
    // either.
    const std::string cases[] = {
        bytes({0}),                 // unknown tag
        bytes({6, 0}),              // unknown tag
        bytes({1, 1, 2, 3}),        // Int cut short
        bytes({3}),                 // Bool without its byte
        bytes({4, 5, 0, 'a', 'b'}), // Text shorter than its length
        bytes({4, 1, 0, 0xFF}),     // Text not UTF-8
        bytes({5, 1, 2, 3}),        // Packed cut short
        bytes({3, 1, 9}),           // a good item, then an unknown tag
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(decode_event_payload(c).has_value());
    // A bool byte other than 0 reads as true.
    EXPECT_EQ(decode_event_payload(bytes({3, 7}))->at(0).as_bool(), true);
}

TEST(BusValues, ALongTextIsCutBeforeItsLengthOverflows) {
    // 65534 + 2 bytes make 65536, one more than the two-byte length can hold. A cut at 65535 would
    // split the two-byte letter, so the whole letter goes and 65534 bytes remain.
    std::string text = std::string(65534, 'a') + "\xC3\xA9";
    std::vector<EventValue> one = {EventValue::of_text(text)};
    auto back = decode_event_payload(encode_event_payload(one));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at(0).as_text(), std::string(65534, 'a'));
}

TEST(BusValues, WholeNumbersAsIntegers) {
    struct Case {
        EventValue value;
        std::optional<i64> want;
    };
    // A float counts only when it is finite, whole and below 9e15 in magnitude: 8999999999999999
    // passes with its sign, 9e15 itself does not. Bools and numeric texts are not converted.
    const Case cases[] = {
        {EventValue::of_int(-5), -5},
        {EventValue::of_float(42.0), 42},
        {EventValue::of_float(-8999999999999999.0), -8999999999999999},
        {EventValue::of_float(9e15), std::nullopt},
        {EventValue::of_float(2.5), std::nullopt},
        {EventValue::of_float(std::nan("")), std::nullopt},
        {EventValue::of_float(INFINITY), std::nullopt},
        {EventValue::of_bool(true), std::nullopt},
        {EventValue::of_text("1"), std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<EventValue> v = {c.value};
        EXPECT_EQ(event_arg_int(v, 0), c.want);
    }
    // An index past the end of the arguments gives no value rather than an error.
    EXPECT_EQ(event_arg_int({}, 0), std::nullopt);
}

// Two attachments share one block, the sender in slot 0 and the reader in slot 1. Each has its own
// reading position, starting at 1, the sequence of the first event.
class BusRing : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        b = map_region(0);
        write_header(b);
        occupy_slot(b, 0, "ormel-sender", 0);
        occupy_slot(b, 1, "ormel-reader", 0);
        sender = BusAttachment{BusState::Attached, 0, b, 1};
        reader = BusAttachment{BusState::Attached, 1, b, 1};
    }
    // Must return void for ASSERT_TRUE, which leaves only this helper when it fails; the calling
    // test goes on.
    void send(std::string_view name, i64 n) {
        std::vector<EventValue> v = {EventValue::of_int(n)};
        ASSERT_TRUE(bus_send_event(sender, name, v).value());
    }
    bus::Block* b = nullptr;
    BusAttachment sender, reader;
};

TEST_F(BusRing, EventsReachEveryReaderIncludingTheSender) {
    send("ormel.speech", 7);
    send("x:y-z_1", 8);
    // Goes through pointers because reading moves the attachment's own position; a copy would lose
    // it.
    for (BusAttachment* a : {&reader, &sender}) {
        BusEventBatch got = bus_read_events(*a);
        ASSERT_EQ(got.events.size(), 2u);
        EXPECT_EQ(got.overwritten, 0u);
        EXPECT_EQ(got.events[0].name, "ormel.speech");
        EXPECT_EQ(got.events[0].sender, "ormel-sender");
        EXPECT_EQ(decode_event_payload(got.events[0].payload)->at(0).as_int(), 7);
        EXPECT_EQ(got.events[1].sequence, 2u);
        // The position is the next sequence to read: after events 1 and 2 it is 3, so the second
        // read finds nothing.
        EXPECT_EQ(a->read_position, 3u);
        EXPECT_TRUE(bus_read_events(*a).events.empty());
    }
    // Sequence 1 lies at index 1. The sender is stored as slot index plus one, the length 9 is one
    // tag byte plus eight for the integer, and the counter holds the next sequence to give out.
    const bus::Event& e = b->ring[1];
    EXPECT_EQ(e.sequence, 1u);
    EXPECT_EQ(e.sender, 1);
    EXPECT_EQ(e.length, 9);
    EXPECT_EQ(b->event_counter, 3u);
}

TEST_F(BusRing, AReaderMoreThanARingBehindGetsTheLast256) {
    for (int i = 0; i < 300; ++i)
        send("tick", i);
    // The 300 events have sequences 1 to 300, and the ring keeps the last 256, from 45 on, so 300
    // - 256 = 44 are lost. Sequence n carries n - 1, which makes the values run from 44 to 299.
    BusEventBatch got = bus_read_events(reader);
    EXPECT_EQ(got.overwritten, 44u);
    ASSERT_EQ(got.events.size(), 256u);
    EXPECT_EQ(decode_event_payload(got.events.front().payload)->at(0).as_int(), 44);
    EXPECT_EQ(decode_event_payload(got.events.back().payload)->at(0).as_int(), 299);
}

TEST_F(BusRing, WhatAnotherCopyWroteIsBoundedOrSkipped) {
    send("kept", 1);
    send("reused", 2);
    send("short", 3);
    // 258 is 2 + 256, the next sequence that falls on index 2. The reader expects 2 there, and the
    // mismatch is how it knows that the entry is no longer its event.
    b->ring[2].sequence = 258;  // a faster writer took the entry: skipped
    b->ring[3].sender = 65;     // a sender without a slot
    b->ring[3].length = 0xFFFF; // at most the payload field is read
    BusEventBatch got = bus_read_events(reader);
    ASSERT_EQ(got.events.size(), 2u);
    EXPECT_EQ(got.events[0].name, "kept");
    EXPECT_EQ(got.events[1].name, "short");
    // An unusable sender number costs only the name; the event itself is still delivered, with its
    // length bounded to the 448 bytes of the field.
    EXPECT_EQ(got.events[1].sender, "");
    EXPECT_EQ(got.events[1].payload.size(), 448u);

    // A reading position ahead of the counter reads nothing and stays.
    reader.read_position = 100;
    // Three sends left the counter at 4, so position 100 lies well past it.
    EXPECT_TRUE(bus_read_events(reader).events.empty());
    EXPECT_EQ(reader.read_position, 100u);
}

TEST_F(BusRing, TheSenderChecksNameAndSize) {
    // Empty, an upper-case letter, a space, a character outside the permitted set, and a letter
    // that is not ASCII.
    const char* bad_names[] = {"", "Upper", "with space", "a/b", "\xC3\xA9"};
    for (const char* n : bad_names) {
        Result<bool> r = bus_send_event(sender, n, {});
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error().display(), "invalid argument: an event name (lower-case letters, digits, `_.-:`, max 47)");
    }
    // Both sides of the length limit: 47 characters pass and 48 fail.
    EXPECT_TRUE(bus_send_event(sender, std::string(47, 'a'), {}).is_ok());
    EXPECT_TRUE(bus_send_event(sender, std::string(48, 'a'), {}).is_error());

    // The tag and the text length count towards the limit, so 445 characters fill it exactly and
    // 446 come to 449.
    std::vector<EventValue> fits = {EventValue::of_text(std::string(445, 'x'))}; // 1 + 2 + 445 = 448
    EXPECT_TRUE(bus_send_event(sender, "big", fits).value());
    std::vector<EventValue> over = {EventValue::of_text(std::string(446, 'x'))};
    Result<bool> r = bus_send_event(sender, "big", over);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().display(), "invalid argument: event arguments over 448 bytes");

    // Without a slot nothing goes on the ring; the caller keeps the event.
    u64 counter = b->event_counter;
    // Three outcomes are kept apart: an error for bad arguments, true for an event on the ring,
    // and false when there is no slot to send from. The unchanged counter shows that no sequence
    // was used up.
    EXPECT_FALSE(bus_send_event(BusAttachment{}, "alone", {}).value());
    EXPECT_EQ(b->event_counter, counter);
}

} // namespace
