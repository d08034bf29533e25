// The device used last and the pad buttons newly pressed, frame by frame.
#include <gtest/gtest.h>

#include "ormel/input/pad_input.h"

namespace {

using namespace ormel;

PadPoll pad(u16 buttons, i16 x = 0, i16 y = 0, u8 lt = 0, u8 rt = 0, u16 bus = 0) {
    return PadPoll{PadState{buttons, x, y, lt, rt, true}, bus};
}

TEST(PadDevice, ActiveAboveTheThresholds) {
    struct Case {
        PadPoll poll;
        bool active;
    };
    const Case cases[] = {
        {pad(0), false},
        {pad(0, 0, 0, 40), false},
        {pad(0, 0, 0, 41), true},
        {pad(0, 0, 0, 0, 40), false},
        {pad(0, 0, 0, 0, 41), true},
        {pad(0, 12000), false},
        {pad(0, 12001), true},
        {pad(0, -12000), false},
        {pad(0, -12001), true},
        {pad(0, 0, 12000), false},
        {pad(0, 0, -12001), true},
        {pad(0, -32768), true},
        {pad(0x0200), true},
        {pad(0, 0, 0, 0, 0, 0x1000), true}, // bus buttons count as the pad's
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad_active(c.poll), c.active)
            << c.poll.state.left_stick_x << " " << c.poll.state.left_stick_y << " " << int(c.poll.state.left_trigger)
            << " " << int(c.poll.state.right_trigger);
}

TEST(PadDevice, TheDeviceThatStartsLastIsUsedLast) {
    KeySnapshot none;
    KeySnapshot w;
    w.bytes[0x57] = 0x80;
    KeySnapshot unknown; // a code no framework key has
    unknown.bytes[0xFF] = 0x80;

    struct Frame {
        PadPoll poll;
        const KeySnapshot* keys;
        bool last_pad;
    };
    const Frame frames[] = {
        {pad(0), &none, false},                                    // the keyboard until the pad is used
        {pad(0, 0, 0, 41), &none, true},                           // a trigger starts
        {pad(0, 0, 0, 41), &w, false},                             // a key starts while the trigger stays
        {pad(0, 0, 0, 41), &w, false},                             // both held: nothing starts
        {pad(0), &none, false},          {pad(0x1000), &w, false}, // both start on one frame: the keyboard wins
        {pad(0x1000), &none, false},     {pad(0), &unknown, false},
        {pad(0x1000), &unknown, true}, // a key the framework does not know is no key
    };
    PadDeviceState device;
    int n = 0;
    for (const Frame& f : frames) {
        track_pad_device(device, f.poll, *f.keys);
        EXPECT_EQ(device.last_input_pad, f.last_pad) << "frame " << n++;
    }
}

TEST(PadDevice, NewPressesAreButtonsThatWentDown) {
    struct Frame {
        PadPoll poll;
        u16 newly;
    };
    const Frame frames[] = {
        {pad(0x1000), 0x1000},
        {pad(0x1000), 0},
        {pad(0x1001, 0, 0, 0, 0, 0x0100), 0x0101}, // the bus buttons are the pad's
        {pad(0x0001), 0},
        {pad(0x1000), 0x1000},
        {pad(0), 0},
    };
    PadDeviceState device;
    int n = 0;
    for (const Frame& f : frames) {
        track_pad_device(device, f.poll, KeySnapshot{});
        EXPECT_EQ(device.newly_pressed, f.newly) << "frame " << n++;
    }
}

// The tick skips the tracking on frames it calls unchanged: on each of them the
// tracking would indeed change nothing, and the frame of a quiet keyboard and a pad at
// rest (or none) is one of them, whichever device was used last.
TEST(PadDevice, AFrameCalledUnchangedIsOneTheTrackingWouldNotChange) {
    PadDeviceState keyboard_last;
    PadDeviceState pad_last;
    pad_last.last_input_pad = true;
    PadDeviceState key_held;
    key_held.key_down_before = true;
    PadDeviceState pad_held;
    pad_held.pad_active_before = true;
    PadDeviceState button_held;
    button_held.pad_buttons_before = 0x1000;
    const PadDeviceState befores[] = {keyboard_last, pad_last, key_held, pad_held, button_held};
    const PadPoll polls[] = {PadPoll{},        pad(0),      pad(0, 300, -200),
                             pad(0, 0, 0, 12), pad(0x1000), pad(0, 0, 0, 0, 0, 0x0100)};
    for (const PadDeviceState& before : befores)
        for (const PadPoll& poll : polls)
            for (bool key : {false, true}) {
                if (!pad_device_unchanged(before, poll, key))
                    continue;
                PadDeviceState after = before;
                track_pad_device(after, poll, key);
                EXPECT_EQ(after, before) << poll.state.buttons << " " << poll.state.left_stick_x << " " << key;
            }
    EXPECT_TRUE(pad_device_unchanged(keyboard_last, pad(0), false));
    EXPECT_TRUE(pad_device_unchanged(pad_last, PadPoll{}, false));
}

} // namespace
