// GameInput: the game's own input library, created once per process (from the
// game's import of it or from the loaded library) and asked for the current
// gamepad reading.
#pragma once

#include <array>

#include "ormel-rt/base.h"
#include "ormel-rt/pad/poll.h"

namespace ormel {

namespace gameinput {

// The interface operations the framework uses, as slots of their method tables.
inline constexpr u32 kReleaseSlot = 2;           // of the reading
inline constexpr u32 kGetCurrentReadingSlot = 4; // of the GameInput interface
inline constexpr u32 kGetGamepadStateSlot = 22;  // of the reading
inline constexpr u32 kKindGamepad = 0x40000;
// GameInputCreate is the library's ordinal 1.
inline constexpr u16 kCreateOrdinal = 1;

struct GamepadState {
    u32 buttons;
    float left_trigger; // 0..1
    float right_trigger;
    float left_x; // -1..1, right positive
    float left_y; // up positive
    float right_x;
    float right_y;
};
static_assert(sizeof(GamepadState) == 28);

using CreateFn = i32(ORMEL_MSABI*)(void** interface_out);
using GetCurrentReadingFn = i32(ORMEL_MSABI*)(void* self, u32 kind, void* device, void** reading_out);
using GetGamepadStateFn = bool(ORMEL_MSABI*)(void* self, GamepadState* state);
using ReleaseFn = u32(ORMEL_MSABI*)(void* self);

struct ButtonBit {
    u32 gameinput_bit;
    u16 xinput_bit;
};
inline constexpr std::array<ButtonBit, 14> kButtons = {{
    {0x0001, 0x0010}, // Menu
    {0x0002, 0x0020}, // View
    {0x0004, 0x1000}, // A
    {0x0008, 0x2000}, // B
    {0x0010, 0x4000}, // X
    {0x0020, 0x8000}, // Y
    {0x0040, 0x0001}, // DPadUp
    {0x0080, 0x0002}, // DPadDown
    {0x0100, 0x0004}, // DPadLeft
    {0x0200, 0x0008}, // DPadRight
    {0x0400, 0x0100}, // LeftShoulder
    {0x0800, 0x0200}, // RightShoulder
    {0x1000, 0x0040}, // LeftThumbstick
    {0x2000, 0x0080}, // RightThumbstick
}};

// Diagnostic statuses (`gameinput_status`).
enum : u8 {
    kStatusNotTried = 0,
    kStatusNotFound = 1,
    kStatusCreateFailed = 2,
    kStatusNoReading = 3,
    kStatusReading = 4
};

} // namespace gameinput

// GameInputCreate as the game image imports it (ordinal 1 of "gameinput.dll"), or
// null. Needs the link block; the image's headers and tables are checked against
// its declared size.
gameinput::CreateFn game_imported_gameinput_create();

// The current gamepad reading of GameInput (status taken), or status none while
// GameInput is missing, failed or has no reading.
PadReading read_gameinput_gamepad();

// The GameInput state as the pad readings take it.
PadReading gameinput_reading_of(const gameinput::GamepadState& state);

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_gameinput_cells();
} // namespace testing_only
#endif

} // namespace ormel
