// Reading the pads: XInput users 0 to 3, GameInput, the game's own pad records and
// the pad word another mod publishes on the bus, and how the readings merge.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/pad_state.h"

namespace ormel {

// What `poll_pads` gives: the XInput state (with simulated presses) and the
// buttons of the bus pad word (0 when none or stale).
struct PadPoll {
    PadState state;
    u16 bus_buttons = 0;
};

// One non-XInput source's reading: the five pad values and whether it gave one.
inline constexpr u8 kPadReadingTaken = 1;
inline constexpr u8 kPadReadingNone = 2;

struct PadReading {
    u16 buttons = 0;
    i16 left_stick_x = 0;
    i16 left_stick_y = 0;
    u8 left_trigger = 0;
    u8 right_trigger = 0;
    u8 status = kPadReadingNone;

    bool present() const { return status != kPadReadingNone; }
    friend bool operator==(const PadReading&, const PadReading&) = default;
};

// Every source of one frame, as `read_gameinput_pad` took them.
struct PadReadings {
    PadReading gameinput;
    PadReading game;
    PadState xinput;
    bool any_key_down = false; // some virtual key 1 to 254 is down in the key snapshot
};

// Without the game window's focus only simulated presses count. At most four
// XInput calls and no allocation once XInput is resolved; safe on any thread.
PadPoll poll_pads(u64 now_ms);
// The same with the focus this frame's key snapshot found.
PadPoll poll_pads(u64 now_ms, bool game_focused);

// The XInput part (`poll_pads`), the GameInput reading and the game's own pads.
PadReadings read_gameinput_pad(const KeySnapshot& keys, u64 now_ms);
// The same with the XInput part a `poll_pads` of this frame already took.
PadReadings read_gameinput_pad(const PadPoll& poll, const KeySnapshot& keys);

// XInput, then GameInput and the game's pads unless a keyboard key is down.
PadState merge_pad_readings(const PadReadings& readings);

// The game's own four pad records; status none without a linked block or a record
// of the measured build. Keeps no state; safe on any thread.
PadReading game_pad_state();

// Presses the developer test script simulates: they count until `until_ms`.
void set_simulated_pad_buttons(u16 buttons, u64 until_ms);

// Why GameInput gives nothing, for diagnostics: 0 not tried yet, 1 GameInputCreate
// not found, 2 it failed, 3 no gamepad reading, 4 a reading was taken.
u8 gameinput_status();

} // namespace ormel

#if ORMEL_TEST_SEAMS
namespace ormel::testing_only {
// Forgets XInput and GameInput as resolved and the simulated presses.
void reset_pad_cells();
} // namespace ormel::testing_only
#endif
