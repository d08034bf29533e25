// The stand-in world a session of play starts in, and the pieces of it the crew's Wine
// scenarios and the demo set up the same way: the models, groups and weapons the mod asks
// the game for, the boss with his money, two civilians who would join him, and the camera
// that follows him as the game's own does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/layout/bank.h"
#include "standin/game/layout/inventory.h"
#include "standin/game/layout/led_job.h"

namespace standin {

inline constexpr std::uint32_t kCashItem = layout::inventory::kItemCash;       // the wallet
inline constexpr std::uint32_t kBankCurrency = layout::bank::kOlder[0];        // the bank's first currency kind
inline constexpr std::uint32_t kPlayerGroup = 0x6F0783F5;                      // the player's relationship group
inline constexpr std::uint32_t kCivilianGroup = 0x02B8FA80;                    // "CIVMALE"
inline constexpr std::uint32_t kGuardGroup = layout::led_job::kGuardGroups[1]; // "CRIMINAL", the guards' group
inline constexpr std::uint64_t kRosterModel = 0x00000000501D1E55; // the model a stored soldier comes back as
inline constexpr std::uint64_t kCarModel = 0x00000000CA7CA7CA;

// The weapons the game lists for the Armory: one of each tier the crew carries.
struct PlayWeapon {
    std::uint32_t hash;
    std::uint32_t group;
    std::uint32_t label;
    const char* name;
};
inline constexpr std::array<PlayWeapon, 4> kCrewWeapons = {{
    {0x0000C101, 0x18D5FA97, 0xAB00C101, "Klose K17"},     // pistol
    {0x0000C102, 0xC6E9A5C5, 0xAB00C102, "Vom Feuer VF5"}, // SMG
    {0x0000C103, 0x39D5C192, 0xAB00C103, "Duke 556"},      // rifle
    {0x0000C104, 0x451B04BC, 0xAB00C104, "Goodwin LMG 6"}, // machine gun
}};

// The crew's weapons in the game's item table.
void add_crew_weapons(Game& game);
// The cash item, the crew's weapons, the roster's model and a car's, the guards' fallback
// models, the player's and the guards' groups.
void add_crew_game_tables(Game& game);

// Two civilians 4 m and 7 m east of `at` whose draws make both Willing Soldiers when they
// are the game's second and third peds (the draw's seed is the ped's script handle).
void place_two_willing_soldiers(Game& game, const Vec& at);

// The game's camera 10 m south of the ped and a metre above it, looking north past it.
void camera_behind(Game& game, const EntityRef& ped);

// The world of a play session: ground at the point's height everywhere, the tables above,
// the boss standing at the point with $1,000 in his wallet and $2,000 in the bank, the
// two civilians beside him (of the game's ambient population) and the game clock at 08:00. `placed` lists every entity
// the world started with, the boss first.
struct PlayWorld {
    EntityRef boss;
    std::vector<EntityRef> placed;
};
PlayWorld set_up_play_world(Game& game, const Vec& at);

// The value of a key in the text of a store file ("key<TAB>value" lines), or empty.
std::string store_value(std::string_view store, std::string_view key);
inline constexpr std::string_view kStoreFile = "mods/ormel-vellmark/store.txt";

} // namespace standin
