/*
 * Finds the device used last from the moments a pad or key goes from idle to active, and keeps one
 * set of pad readings per tick, so later calls in the same frame reuse it.
 */
#include "ormel/input/pad_input.h"

#include "ormel/runtime.h"

namespace ormel {

void track_pad_device(PadDeviceState& device, const PadPoll& pads, bool table_key_down) {
    const bool active = pad_active(pads);
    const bool key_down_now = table_key_down;
    if (active && !device.pad_active_before)
        device.last_input_pad = true;
    if (key_down_now && !device.key_down_before)
        device.last_input_pad = false;
    device.pad_active_before = active;
    device.key_down_before = key_down_now;

    const u16 buttons = pads.state.buttons | pads.bus_buttons;
    // Buttons held since the last frame drop out: 0x1000 before and 0x3000 now leaves 0x2000.
    device.newly_pressed = buttons & ~device.pad_buttons_before;
    device.pad_buttons_before = buttons;
}

const PadPoll& frame_pad_poll(RuntimeState& state, u64 now_ms) {
    return frame_pad_poll(state.frame_pads, state.ticks, now_ms, state.game_focused);
}

const PadReadings& frame_pad_readings(RuntimeState& state, u64 now_ms) {
    FramePads& f = state.frame_pads;
    if (f.readings_tick != state.ticks) {
        f.readings = read_gameinput_pad(frame_pad_poll(state, now_ms), state.keyboard);
        f.readings_tick = state.ticks;
    }
    return f.readings;
}

} // namespace ormel
