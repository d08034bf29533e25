/*
 * Plays pad presses by setting the game's pad record and then sleeping, so real time passes
 * without a frame until the tap is over.
 */
#include "standin/host/win/controls_play.h"

#include <windows.h>

namespace winhost {

void hold_game_pad(DemoPlay& play, std::uint32_t record_buttons, unsigned real_ms) {
    play.game.set_pad_record(0, standin::GamePadRecord{record_buttons});
    Sleep(real_ms);
}

void tap_game_pad(DemoPlay& play, std::uint32_t record_buttons) {
    hold_game_pad(play, record_buttons, 30);
    hold_game_pad(play, 0, 20);
    play.play(100);
}

} // namespace winhost
