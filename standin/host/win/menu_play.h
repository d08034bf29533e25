// The Crew menu as a player works it in the stand-in game, shared by the menu's Wine
// scenario and the demo's menu step: the crew game with the menu on F7, the menu keys
// pressed one at a time, and the panel as the menu scene drew it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/host/win/demo/demo_play.h"

namespace winhost {

inline constexpr std::uint8_t kMenuKey = 0x76; // F7, as the settings bind `menu`
inline constexpr std::uint8_t kVkEnter = 0x0D;
inline constexpr std::uint8_t kVkEscape = 0x1B;
inline constexpr std::uint8_t kVkDown = 0x28;

// The crew game of crew_play.h (Rico and Kilo, 10 in every skill) with `menu` on F7.
bool set_up_menu_crew_game(DemoPlay& play);

// A key pressed `times` times, each held for a frame and followed by 160 ms of play.
void press_menu_key(DemoPlay& play, std::uint8_t vk, int times = 1);

// The menu panel as the menu scene last drew it; empty while the menu is closed.
std::string menu_panel(const DemoPlay& play);

// From the closed menu: F7, Dispatch Squad Mission, a Jewelry Heist to Starfish Island
// Estates for the two, >> DISPATCH NOW <<, and Escape twice. `panels` gets each page as it
// was drawn on the way (Root, Dispatch, the planned Dispatch).
void send_jewelry_heist_from_menu(DemoPlay& play, std::vector<std::string>* panels = nullptr);

// From the closed menu: F7, Crew, Crew Group Chat (Ops Log); the menu stays open there.
void open_ops_log(DemoPlay& play);

// Escape until the menu is closed.
void close_menu(DemoPlay& play);

// The demo's narration of a drawn panel, line by line.
void say_menu_panel(const std::string& panel);

} // namespace winhost
