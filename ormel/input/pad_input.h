// The device the player used last (keyboard or pad) and the pad buttons newly
// pressed this frame, as the tick tracks them for the button prompts.
#pragma once

#include <cstddef>

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/poll.h"

namespace ormel {

struct PadDeviceState {
    bool last_input_pad = false; // the keyboard until the pad is used
    bool pad_active_before = false;
    bool key_down_before = false;
    u16 pad_buttons_before = 0;
    // This frame's newly pressed pad buttons (XInput bits); inputs in index order
    // are the bits in the order of kPadInputs.
    u16 newly_pressed = 0;
    friend bool operator==(const PadDeviceState&, const PadDeviceState&) = default;
};

// The pads as read once in a frame, for every layer that looks at them.
struct FramePads {
    u64 poll_tick = 0; // the tick the poll is of; 0 none (ticks count from 1)
    PadPoll poll;
    u64 readings_tick = 0;
    PadReadings readings;
};

struct RuntimeState;

// This frame's `poll_pads` (tick `tick`), taken at the first ask of the frame.
inline const PadPoll& frame_pad_poll(FramePads& f, u64 tick, u64 now_ms, bool game_focused) {
    if (f.poll_tick != tick) {
        f.poll = poll_pads(now_ms, game_focused);
        f.poll_tick = tick;
    }
    return f.poll;
}
const PadPoll& frame_pad_poll(RuntimeState& state, u64 now_ms);
// This frame's readings of every source, on the same poll.
const PadReadings& frame_pad_readings(RuntimeState& state, u64 now_ms);

// No pad, or one at rest: every value 0. The five values are the state's first eight
// bytes, so one word holds them.
inline bool pad_at_rest(const PadPoll& pads) {
    static_assert(offsetof(PadState, buttons) == 0 && offsetof(PadState, left_stick_x) == 2 &&
                  offsetof(PadState, left_stick_y) == 4 && offsetof(PadState, left_trigger) == 6 &&
                  offsetof(PadState, right_trigger) == 7);
    u64 values;
    __builtin_memcpy(&values, &pads.state, sizeof values);
    return (values | pads.bus_buttons) == 0;
}

// Buttons (bus buttons included) down, a trigger above 40 or a stick axis beyond 12000.
// Asked every frame: each axis is one unsigned range check.
inline bool pad_active(const PadPoll& pads) {
    constexpr u8 kTriggerActiveAbove = 40;
    constexpr u32 kStickActiveBeyond = 12000;
    if (pad_at_rest(pads))
        return false;
    const PadState& s = pads.state;
    const auto beyond = [](i16 v) { return static_cast<u32>(v + i32{kStickActiveBeyond}) > 2 * kStickActiveBeyond; };
    return (s.buttons | pads.bus_buttons) != 0 || s.left_trigger > kTriggerActiveAbove ||
           s.right_trigger > kTriggerActiveAbove || beyond(s.left_stick_x) || beyond(s.left_stick_y);
}

// Nothing down now or on the previous frame (nearly every frame of play): no edge, no
// new press, every "before" as it is, so `track_pad_device` would change nothing.
inline bool pad_device_unchanged(const PadDeviceState& device, const PadPoll& pads, bool table_key_down) {
    return !table_key_down && !device.key_down_before && !device.pad_active_before && device.pad_buttons_before == 0 &&
           pad_at_rest(pads);
}

// One frame: which device was used last and which pad buttons went down. On a frame
// where the pad and a key both start, the keyboard counts as used last.
// `table_key_down`: some key of the key table is down in the frame's snapshot.
void track_pad_device(PadDeviceState& device, const PadPoll& pads, bool table_key_down);
inline void track_pad_device(PadDeviceState& device, const PadPoll& pads, const KeySnapshot& keys) {
    track_pad_device(device, pads, any_table_key_down(keys));
}

} // namespace ormel
