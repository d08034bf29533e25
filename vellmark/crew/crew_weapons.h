// The weapons crew peds are armed with: a tier from the soldier's combat stat and the
// Armory's level, looked up by name in the game's weapon list.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/game/inventory/weapons.h"

namespace ormel {

// The weapon names of each tier, in the order they are tried.
inline constexpr std::string_view kCrewWeaponNames[4][3] = {
    {"Klose K17", "Hawk & Little .38", "Pistol"},
    {"Vom Feuer VF5", "AdB PD-90", "Vom Feuer VF5C"},
    {"Duke 556", "Kozlov KZ-59", "Assault Rifle"},
    {"Goodwin LMG 6", "Vom Feuer VF-G1", "Duke 556"},
};

// The tier a soldier carries: 2 from combat 8, 1 from 5, else 0, raised to the Armory's
// tier (at most 3).
u8 crew_weapon_tier(u8 stat, u8 armory_tier);

// The weapon from `weapons` (matched by exact display name): entry stat mod 2 of the tier,
// then the tier's names in order, then each lower tier's; none when no name is there.
std::optional<u32> crew_weapon_from(std::span<const WeaponEntry> weapons, u8 stat, u8 armory_tier);

// crew_weapon_for_tier, declared with the crew services, does the same over the game's
// weapon list.

} // namespace ormel
