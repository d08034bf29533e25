// The play session `./dev demo` shows: the real DLL in the Windows stand-in host, the
// stand-in game with the player in it, and the frames that move both clocks. Each
// feature shows itself in one step of its own (demo_<feature>.cpp), called from demo.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/player_view.h"
#include "standin/host/win/win_host.h"

namespace winhost {

struct DemoPlay {
    Host& host;
    standin::Game& game;
    standin::EntityRef player{};
    // The game's camera stays behind the player as he moves (else it stays where it was put).
    bool camera_follows = false;
    // What the player sees, told once each.
    standin::PlayerView view{game};

    // One game frame: both clocks move by `ms`, then the game's cheat-input handler runs
    // and with it the framework.
    void frame(std::uint64_t ms = 16);
    // Frames of 16 ms for `ms` of play.
    void play(std::uint64_t ms);
    // A key held for one frame and let go for the next, as the game's keyboard state shows it.
    void press_key(std::uint8_t vk);

    bool logged(std::string_view message) const;
    // The log messages since the previous call (the first call: since the start).
    std::vector<std::string> new_log();
    // The texts the game showed since the previous call.
    std::vector<standin::ScreenText> new_screen_texts();
    // Narrates the texts the game showed since the previous look.
    void show_new_screen_texts();

    std::size_t log_seen = 0;
    std::size_t screen_seen = 0;
};

// A line of the demo's own narration.
void demo_say(const std::string& text);

} // namespace winhost

// A step that does not go as the demo shows it fails the demo.
#define DEMO_CHECK(cond)                                                                                                \
    do {                                                                                                                \
        if (!(cond))                                                                                                    \
            ::winhost::check_failed(__FILE__, __LINE__, "demo: " #cond);                                                \
    } while (0)
