/*
 * Moves the host clock and the game together in small frames, hands input to the host, and reads
 * back what was logged or shown. Both `play` and `press_key` work through `frame`, so time passes
 * the same way for either. The two `new_` readers keep separate positions in the session and
 * return only what came after them, while `logged` searches the whole capture and moves neither.
 */
#include "standin/host/win/demo/demo_play.h"

#include <algorithm>
#include <cstdio>

#include "standin/host/play_world.h"

namespace winhost {

void DemoPlay::frame(std::uint64_t ms) {
    host.advance_ms(ms);
    game.step(ms);
    if (camera_follows && player.object)
        standin::camera_behind(game, player);
    host.game_input(1, 2, 3, 4);
}

void DemoPlay::play(std::uint64_t ms) {
    // The last frame is cut to what is left, so `play(100)` runs six frames of 16 ms and one of 4.
    for (std::uint64_t done = 0; done < ms; done += 16)
        frame(std::min<std::uint64_t>(16, ms - done));
}

void DemoPlay::press_key(std::uint8_t vk) {
    game.set_key(vk, true);
    frame();
    game.set_key(vk, false);
    frame();
}

bool DemoPlay::logged(std::string_view message) const {
    std::vector<std::string> messages = host.log_messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

std::vector<std::string> DemoPlay::new_log() {
    std::vector<std::string> messages = host.log_messages();
    // The host's capture may have been cleared meanwhile.
    std::size_t from = std::min(log_seen, messages.size());
    log_seen = messages.size();
    return {messages.begin() + static_cast<std::ptrdiff_t>(from), messages.end()};
}

std::vector<standin::ScreenText> DemoPlay::new_screen_texts() {
    const std::vector<standin::ScreenText>& texts = game.screen_texts();
    std::size_t from = std::min(screen_seen, texts.size());
    screen_seen = texts.size();
    return {texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end()};
}

void DemoPlay::show_new_screen_texts() {
    for (const standin::ScreenText& t : new_screen_texts())
        if (t.kind != standin::ScreenText::Kind::HelpCleared)
            demo_say("  on screen: \"" + t.text + "\"");
}

void demo_say(const std::string& text) {
    std::printf("demo: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace winhost
