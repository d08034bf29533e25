#include "standin/host/win/menu_play.h"

#include "standin/host/win/crew_play.h"

namespace winhost {

bool set_up_menu_crew_game(DemoPlay& play) { return set_up_crew_game(play, "[keys]\nmenu = \"F7\"\n"); }

void press_menu_key(DemoPlay& play, std::uint8_t vk, int times) {
    for (int i = 0; i < times; ++i) {
        play.press_key(vk);
        play.play(160); // a press of the same key within 120 ms counts as the one before
    }
}

std::string menu_panel(const DemoPlay& play) { return play.game.menu_panel_text(); }

void send_jewelry_heist_from_menu(DemoPlay& play, std::vector<std::string>* panels) {
    auto keep = [&] {
        if (panels)
            panels->push_back(menu_panel(play));
    };
    press_menu_key(play, kMenuKey);
    play.play(200); // the menu's movie loads and shows Root
    keep();
    press_menu_key(play, kVkDown);  // Dispatch Squad Mission
    press_menu_key(play, kVkEnter); // Dispatch
    keep();
    press_menu_key(play, kVkEnter); // Mission Type: Gang Base Raid -> Jewelry Heist
    press_menu_key(play, kVkDown);
    press_menu_key(play, kVkEnter, 3); // Target Location: Waypoint -> Starfish Isl.
    press_menu_key(play, kVkDown, 4);  // >> DISPATCH NOW <<
    keep();
    press_menu_key(play, kVkEnter);
    close_menu(play);
}

void open_ops_log(DemoPlay& play) {
    press_menu_key(play, kMenuKey);
    play.play(200);
    press_menu_key(play, kVkDown, 4); // Crew
    press_menu_key(play, kVkEnter);
    press_menu_key(play, kVkDown, 3); // Crew Group Chat (Ops Log)
    press_menu_key(play, kVkEnter);
}

void close_menu(DemoPlay& play) {
    for (int i = 0; i < 8 && !menu_panel(play).empty(); ++i)
        press_menu_key(play, kVkEscape);
    play.play(400); // the menu's hold on the game's controls runs out
}

void say_menu_panel(const std::string& panel) {
    for (std::size_t at = 0; at < panel.size();) {
        const std::size_t end = panel.find('\n', at);
        demo_say("  | " + panel.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? panel.size() : end + 1;
    }
}

} // namespace winhost
