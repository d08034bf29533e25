#include "ormel-rt/pad/poll.h"

#include "ormel-rt/format.h"

namespace ormel {

void PadState::fmt_debug(TextSink& sink) const {
    format_to(sink, "PadState {{ buttons: {}, left_stick_x: {}, left_stick_y: {}, left_trigger: {}, right_trigger: {}, "
                    "connected: {} }}",
              buttons, left_stick_x, left_stick_y, left_trigger, right_trigger, connected);
}

PadPoll poll_pads(u64) { return {}; }

PadReadings read_gameinput_pad(const KeySnapshot&, u64 now_ms) {
    PadReadings r;
    r.xinput = poll_pads(now_ms).state;
    return r;
}

PadState merge_pad_readings(const PadReadings& readings) { return readings.xinput; }

PadReading game_pad_state() { return {}; }

void set_simulated_pad_buttons(u16, u64) {}

u8 gameinput_status() { return 0; }

} // namespace ormel
