// XInputGetState, looked up once per process in whichever XInput library the
// process has (or can load).
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

namespace xinput {

struct Gamepad {
    u16 buttons;
    u8 left_trigger;
    u8 right_trigger;
    i16 left_x;
    i16 left_y;
    i16 right_x;
    i16 right_y;
};

struct State {
    u32 packet_number;
    Gamepad gamepad;
};
static_assert(sizeof(State) == 16 && offsetof(State, gamepad) == 4);

// 0 when the user answered.
using GetStateFn = u32(ORMEL_MSABI*)(u32 user, State* state);

inline constexpr u32 kUsers = 4;

} // namespace xinput

// Null when no XInput library exports it; that answer is final for the process.
xinput::GetStateFn xinput_get_state();

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_xinput_cell();
} // namespace testing_only
#endif

} // namespace ormel
