// The pad readings record: GameInput's reading and its statuses, the bus buttons
// when no other source has a pad, any key down, and how the readings merge.
#include "tests/unit/ormel-rt/pad/pad_fixture.h"

#include <cmath>
#include <limits>

#include "ormel-rt/bus/words.h"
#include "ormel-rt/pad/gameinput.h"

namespace {

using namespace ormel;
using standin::GameInputPad;

class PadReadingsTest : public PadFixture {
protected:
    // No key is down in the default snapshot, and the default time of 1000 matches the stamp of
    // the bus word stored further down, which is therefore fresh.
    PadReadings read(u64 now = 1000) { return read_gameinput_pad(KeySnapshot{}, now); }
};

TEST_F(PadReadingsTest, GameInputButtonsSticksAndTriggers) {
    struct Case {
        GameInputPad pad;
        PadReading reading;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The pad lists its triggers before its stick, the reading the stick first. Scaling cuts
    // toward zero: 0.5 * 32767 = 16383.5 gives 16383, -0.25 gives -8191, and a trigger at 0.5
    // gives 127 of 255. Finite triggers are clamped to 0..1, so 2.0 reads 255 and -1.0 reads 0.
    // NaN and infinities read 0 instead of being clamped, yet the reading still counts as taken.
    const Case cases[] = {
        {{0x0001, 0, 0, 0, 0}, {0x0010, 0, 0, 0, 0, 1}}, // Menu
        {{0x0002, 0, 0, 0, 0}, {0x0020, 0, 0, 0, 0, 1}}, // View
        {{0x0004 | 0x0008 | 0x0010 | 0x0020, 0, 0, 0, 0}, {0xF000, 0, 0, 0, 0, 1}},
        {{0x0040 | 0x0080 | 0x0100 | 0x0200, 0, 0, 0, 0}, {0x000F, 0, 0, 0, 0, 1}},
        {{0x0400 | 0x0800, 0, 0, 0, 0}, {0x0300, 0, 0, 0, 0, 1}},
        {{0x1000 | 0x2000, 0, 0, 0, 0}, {0x00C0, 0, 0, 0, 0, 1}},
        {{0xFFFFC000u, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}}, // bits GameInput has beyond the fourteen
        {{0, 0.5f, 2.0f, 0.5f, -0.25f}, {0, 16383, -8191, 127, 255, 1}},
        {{0, -1.0f, 1.0f, 1.0f, -1.0f}, {0, 32767, -32767, 0, 255, 1}}, // y is not turned round
        {{0, nan, inf, nan, -inf}, {0, 0, 0, 0, 0, 1}},
    };
    standin::GameInput& gi = gameinput();
    for (const Case& c : cases) {
        gi.set_pad(c.pad);
        const PadReadings r = read();
        EXPECT_EQ(r.gameinput, c.reading) << c.pad.buttons << " " << c.pad.left_x;
        EXPECT_EQ(gameinput_status(), gameinput::kStatusReading);
    }
    // The interface is created by the first read and kept for the other cases, while a new reading
    // is fetched each time.
    EXPECT_EQ(gi.creates(), 1u);
    EXPECT_EQ(gi.readings(), std::size(cases));
    EXPECT_EQ(gi.live_readings(), 0u) << "every reading is released";
    EXPECT_EQ(gi.bad_calls(), 0u);
}

TEST_F(PadReadingsTest, GameInputStatusesSayWhyThereIsNoReading) {
    struct Case {
        const char* what;
        bool module;
        bool exports_create;
        i32 create_result;
        bool null_interface;
        bool pad;
        bool refuse;
        u8 status;
    };
    // A missing library and a missing export share one status. A create that reports success but
    // hands over no interface counts as failed, so the result code alone does not decide.
    const Case cases[] = {
        {"no library", false, false, 0, false, false, false, gameinput::kStatusNotFound},
        {"no GameInputCreate", true, false, 0, false, false, false, gameinput::kStatusNotFound},
        {"create fails", true, true, i32(0x80004005), false, true, false, gameinput::kStatusCreateFailed},
        {"create gives no interface", true, true, 0, true, true, false, gameinput::kStatusCreateFailed},
        {"no current reading", true, true, 0, false, false, false, gameinput::kStatusNoReading},
        {"the gamepad state is refused", true, true, 0, false, true, true, gameinput::kStatusNoReading},
    };
    for (const Case& c : cases) {
        // The status and the outcome of the create outlive a read, so without this a case would
        // start from the one before.
        testing_only::reset_pad_cells();
        gameinput_.reset();
        if (c.module) {
            standin::GameInput& gi = gameinput(c.exports_create);
            gi.set_create(c.create_result, c.null_interface);
            if (c.pad)
                gi.set_pad(GameInputPad{0x0004, 0, 0, 0, 0});
            gi.refuse_gamepad_state(c.refuse);
        }
        // Setting up the module leaves the status alone; only the first read tries GameInput.
        EXPECT_EQ(gameinput_status(), gameinput::kStatusNotTried) << c.what;
        EXPECT_EQ(read().gameinput, PadReading{}) << c.what;
        EXPECT_EQ(gameinput_status(), c.status) << c.what;
        if (c.module) {
            // This matters most for the refused state, where a reading was obtained and has to be
            // released on the failing path too.
            EXPECT_EQ(gameinput_.get()->gameinput().live_readings(), 0u) << c.what;
            EXPECT_EQ(gameinput_.get()->gameinput().bad_calls(), 0u) << c.what;
        }
    }
}

TEST_F(PadReadingsTest, AFailedCreateIsFinalButAMissingReadingIsNot) {
    standin::GameInput& gi = gameinput();
    gi.set_create(i32(0x80004005));
    read();
    // From here a create would succeed, so the missing reading and the count of 1 below show that
    // it is not tried again.
    gi.set_create(0);
    gi.set_pad(GameInputPad{0x0004, 0, 0, 0, 0});
    EXPECT_FALSE(read().gameinput.present());
    EXPECT_EQ(gi.creates(), 1u);

    testing_only::reset_pad_cells();
    gi.set_pad(std::nullopt);
    EXPECT_FALSE(read().gameinput.present());
    gi.set_pad(GameInputPad{0x0004, 0, 0, 0, 0});
    EXPECT_EQ(read().gameinput.buttons, 0x1000u); // the next frame's reading is there
    EXPECT_EQ(gi.creates(), 2u);
}

TEST_F(PadReadingsTest, BusButtonsJoinXInputOnlyWhenNoOtherSourceHasAPad) {
    bus_store_pad_word(&bus(), 1000, 0x0008);
    PadReadings r = read();
    // The bus buttons arrive as a connected XInput state with its axes at rest, so later merging
    // needs no case of its own for them.
    EXPECT_EQ(r.xinput, (PadState{0x0008, 0, 0, 0, 0, true}));
    EXPECT_FALSE(r.gameinput.present());
    EXPECT_FALSE(r.game.present());

    // A pad at rest is enough: what counts is that a reading is present, not that a button is
    // pressed. The bus word is still fresh at 1000, so only this pad keeps it out.
    gameinput().set_pad(GameInputPad{});
    // Lets the next read look for GameInput again, now that its module exists.
    testing_only::reset_pad_cells();
    r = read();
    EXPECT_TRUE(r.gameinput.present());
    EXPECT_EQ(r.xinput, PadState{});
}

TEST_F(PadReadingsTest, AnyKeyDownLooksAtCodesOneTo254) {
    struct Case {
        int vk;
        bool down;
    };
    // The codes on both sides of each limit are tried: 0 and 255 are ignored even with their down
    // bit set.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{0x41, true}, Case{254, true}, Case{255, false}}) {
        KeySnapshot keys;
        keys.bytes[usize(c.vk)] = 0x80;
        EXPECT_EQ(read_gameinput_pad(keys, 1000).any_key_down, c.down) << c.vk;
    }
    // The low bit is the toggle state in Windows key bytes; only the high bit, 0x80, means down.
    KeySnapshot low_bit_only;
    low_bit_only.bytes[0x41] = 0x01;
    EXPECT_FALSE(read_gameinput_pad(low_bit_only, 1000).any_key_down);
}

TEST(PadMerge, TheSourcesMergeUnlessAKeyIsDown) {
    const PadState xinput{0x0001, 100, -200, 10, 0, true};
    const PadReading gameinput{0x1000, -300, 50, 5, 77, kPadReadingTaken};
    const PadReading game{0x0020, 200, -32768, 0, 0, kPadReadingTaken};
    // Full values under a status of none, so a merge that forgot to check the status would show at
    // once.
    const PadReading none{0xFFFF, 32767, 32767, 255, 255, kPadReadingNone};
    struct Case {
        const char* what;
        PadReadings readings;
        PadState merged;
    };
    // In the first row 0x0001 | 0x1000 | 0x0020 is 0x1021, the x axis takes -300 over 100 and 200,
    // y takes -32768, and the triggers take 10 and 77. With a key down the GameInput and game
    // readings are dropped and the XInput state passes through unchanged.
    const Case cases[] = {
        {"all three", {gameinput, game, xinput, false}, {0x1021, -300, -32768, 10, 77, true}},
        {"a key is down: XInput only", {gameinput, game, xinput, true}, xinput},
        {"sources without a reading are left out", {none, none, xinput, false}, xinput},
        {"GameInput alone connects", {gameinput, none, PadState{}, false}, {0x1000, -300, 50, 5, 77, true}},
        {"nothing at all", {none, none, PadState{}, false}, PadState{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge_pad_readings(c.readings), c.merged) << c.what;
}

TEST(PadStateForm, DebugFormNamesEveryField) {
    // The fields hold different values, so two swapped ones would show; buttons print in decimal,
    // 0x1020 as 4128.
    EXPECT_EQ(format("{:?}", PadState{0x1020, -5, 7, 1, 255, true}),
              "PadState { buttons: 4128, left_stick_x: -5, left_stick_y: 7, left_trigger: 1, right_trigger: 255, "
              "connected: true }");
}

} // namespace
