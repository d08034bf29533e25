/*
 * Arms crew by trying display names against a weapon list, starting from the names of one tier and
 * falling back to weaker tiers.
 */
#include "vellmark/crew/crew_weapons.h"

#include <vector>

#include "vellmark/crew/crew_services.h"

namespace ormel {

namespace {

std::optional<u32> weapon_named(std::span<const WeaponEntry> weapons, std::string_view name) {
    for (const WeaponEntry& w : weapons)
        if (w.display_name == name)
            return w.hash;
    return std::nullopt;
}

} // namespace

u8 crew_weapon_tier(u8 stat, u8 armory_tier) {
    const u8 by_stat = stat >= 8 ? 2 : stat >= 5 ? 1 : 0;
    // The cap keeps the tier inside the four rows of names: stat 6 gives tier 1 at armory 0, but
    // tier 3 at armory 9.
    const u8 armory = armory_tier < 3 ? armory_tier : 3;
    return by_stat > armory ? by_stat : armory;
}

std::optional<u32> crew_weapon_from(std::span<const WeaponEntry> weapons, u8 stat, u8 armory_tier) {
    const u8 tier = crew_weapon_tier(stat, armory_tier);
    if (std::optional<u32> first = weapon_named(weapons, kCrewWeaponNames[tier][stat % 2]))
        return first;
    // Signed on purpose: an unsigned counter would wrap below 0 and the loop would never end.
    for (int t = tier; t >= 0; --t)
        for (std::string_view name : kCrewWeaponNames[t])
            if (std::optional<u32> hash = weapon_named(weapons, name))
                return hash;
    return std::nullopt;
}

std::optional<u32> crew_weapon_for_tier(u8 stat, u8 armory_tier) {
    const std::vector<WeaponEntry> weapons = list_weapons();
    return crew_weapon_from(weapons, stat, armory_tier);
}

} // namespace ormel
