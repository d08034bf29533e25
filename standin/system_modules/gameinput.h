// A stand-in GameInput: GameInputCreate and the interface and reading objects the
// framework uses, answering from one scripted gamepad. Builds natively and in the
// Windows stand-in host, so the stand-in game can import it under Wine as well.
//
// It checks what GameInput would: the input kind asked for is the gamepad's, no
// device is named, every reading handed out is released once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace standin {

struct GameInputPad {
    std::uint32_t buttons = 0; // GameInput's own button bits
    float left_trigger = 0;
    float right_trigger = 0;
    float left_x = 0;
    float left_y = 0;
};

class GameInput {
public:
    GameInput();
    ~GameInput();
    GameInput(const GameInput&) = delete;
    GameInput& operator=(const GameInput&) = delete;

    static GameInput* current();
    // GameInputCreate (Microsoft x64 convention); fails while no stand-in is installed.
    static const void* create_function();

    // GameInputCreate answers `result` (a negative one fails it) and, when it
    // succeeds, the interface or null.
    void set_create(std::int32_t result, bool null_interface = false);
    // No pad: the current reading is not found.
    void set_pad(std::optional<GameInputPad> pad);
    // The reading refuses its gamepad state.
    void refuse_gamepad_state(bool on);

    std::uint64_t creates() const;
    std::uint64_t readings() const;      // readings handed out
    std::uint64_t live_readings() const; // handed out and not yet released
    std::uint64_t bad_calls() const;     // a kind other than the gamepad's, a device, a second release

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
