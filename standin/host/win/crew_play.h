// The stand-in worlds the crew's Wine scenarios and the demo's crew steps play in, set up
// in one place so a scenario checks the very play the demo shows: the street where the
// boss recruits, the roster that comes as backup, and the developer test script's input.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/play_world.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/win_host.h"

namespace winhost {

inline constexpr std::uint8_t kScanKey = 0x4F;    // O
inline constexpr std::uint8_t kDismissKey = 0x55; // U
using standin::kCarModel;
using standin::kCashItem;
using standin::kGuardGroup;
using standin::kPlayerGroup;
using standin::kRosterModel;

// The boss at (100, 200, 10) with a wallet, the test script's input switched on in the
// player's settings file, no command file left by an earlier run, a store with High
// Lethality, the first jewelry fence and the veterans Rico and Kilo (10 in every skill),
// the game clock at 08:00, the crew's weapons listed for the Armory; `more_settings` go into
// the settings file after those. The DLL is mapped and linked to the game; false when it did
// not map.
bool set_up_crew_game(DemoPlay& play, std::string_view more_settings = {});

// Two civilians 4 m and 7 m east of the boss whose draws make both Willing Soldiers.
void place_two_willing_soldiers(DemoPlay& play);

// The manager's job: Rep 250, every job told at once, the veterans Rico and Kilo out on
// a Jewelry Heist for the manager who will have id 3, its end 120 job minutes on; a
// civilian 3 m east of the boss whose draw makes him an Operations Manager; the camera
// behind the boss looking past him, so that lines over the two are drawn. The DLL is
// mapped and linked; false when it did not map.
bool set_up_managers_job(DemoPlay& play);

// A Gang Base Raid to lead: Rico and Kilo in the roster, two members of a gang the game
// knows standing at the waypoint (400, 300) on the ground. The DLL is mapped and
// linked; false when it did not map.
bool set_up_gang_raid(DemoPlay& play);
// The test script sends Rico and Kilo on the raid for the boss to lead, and the boss
// turns up 30 m short of the waypoint; played until the crew is with him.
bool lead_the_raid(DemoPlay& play);

// A led job's site in the stand-in game: the target's blip, the enemies' blips and the
// group the guards stand in (the first of the guard groups the game knows).
inline constexpr std::uint32_t kLedTargetSprite = 0x1857A152;
inline constexpr std::uint32_t kEnemySprite = 0x318C617C;

// A Jewelry Heist for the boss to lead: Rico, Kilo and Dex (CMB 5, 9 and 6) in the stored
// roster, their model and the guards' four fallback models known to the game, the
// player's and the guards' groups known, the test script's input on, the boss at
// (100, 200, 10). The DLL is mapped and linked; false when it did not map.
bool set_up_led_jewelry_job(DemoPlay& play);
// The boss turns up at (x, y) on the ground at once.
void boss_turns_up_at(DemoPlay& play, float x, float y);
// The first blip with the sprite, and how many there are.
std::optional<standin::BlipView> blip_with_sprite(const standin::Game& game, std::uint32_t sprite);
std::size_t blips_with_sprite(const standin::Game& game, std::uint32_t sprite);
// The guards still standing.
std::vector<standin::EntityRef> standing_guards(const standin::Game& game);

// The texts the game's speech scene drew since frame `from` (its frame texts, in order).
std::vector<std::string> speech_drawn(const standin::Game& game, std::size_t& from);

// What new peds of the roster's model wear, and the look Rico joined in (Kilo has none
// recorded yet).
inline constexpr std::array<standin::OutfitItem, 3> kRosterModelClothes = {{{0x100, 2}, {0x200, 5}, {0x400, 1}}};
inline constexpr std::array<standin::OutfitItem, 3> kRicosLook = {{{0x100, 2}, {0x200, 0}, {0x300, 1}}};

// Rico and Kilo in the stored roster, their model and a car's known to the game, the
// player's group known; the DLL is mapped and linked. False when it did not map.
bool set_up_backup_roster(DemoPlay& play);

// A command file for the test script, played until the mod has read it and a little
// more so that what it shows is on screen. False when the mod never read it.
bool run_test_script(DemoPlay& play, std::string_view lines);

// The boss puts a full Armory behind the job and the crew's morale at 100, then the
// test script sends four Available soldiers on a Jewelry Heist to Starfish Island Estates.
bool dispatch_jewelry_heist(DemoPlay& play);

// The latest subtitle and notification the game showed.
std::string last_shown(const standin::Game& game, standin::ScreenText::Kind kind);

// The game clock moved on by `minutes` (past midnight as the game's own clock goes).
void advance_game_clock(standin::Game& game, std::uint32_t minutes);

// A value of the mod's store file, or empty.
std::string stored_value(const Host& host, std::string_view key);

} // namespace winhost
