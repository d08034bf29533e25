// The crew's weapons: the tier a soldier carries and the names tried, in order, in the
// game's weapon list.
#include <gtest/gtest.h>

#include <vector>

#include "vellmark/crew/crew_weapons.h"

namespace {

using namespace ormel;

// The hash is just a small label, unique within each list below, so the hash a case expects tells
// exactly which entry was picked.
WeaponEntry weapon(const char* name, u32 hash) {
    WeaponEntry w;
    w.display_name = name;
    w.hash = hash;
    return w;
}

TEST(CrewWeapons, TiersAndFallbacks) {
    const std::vector<WeaponEntry> all = {
        weapon("Klose K17", 1),     weapon("Hawk & Little .38", 2), weapon("Pistol", 3),
        weapon("Vom Feuer VF5", 4), weapon("AdB PD-90", 5),         weapon("Duke 556", 7),
        weapon("Kozlov KZ-59", 8),  weapon("Goodwin LMG 6", 10),    weapon("Vom Feuer VF-G1", 11),
    };
    const std::vector<WeaponEntry> pistols_only = {weapon("Pistol", 3)};
    // Duke 556 is also what combat 8 gets from the full list as tier 2's first name; here tier 3
    // has to reach it.
    const std::vector<WeaponEntry> lmg_only_as_rifle = {weapon("Duke 556", 7)};
    struct Case {
        const char* what;
        // Null stands for an empty list.
        const std::vector<WeaponEntry>* list;
        u8 stat;
        u8 armory;
        std::optional<u32> hash;
    };
    // Hashes 8 and 7 in the first two cases are Kozlov KZ-59 and Duke 556: same tier and list, so
    // only the stat being odd or even changes the pick.
    const Case cases[] = {
        {"combat 9, armory 0: tier 2, an odd stat tries its second name first", &all, 9, 0, 8},
        {"combat 8: tier 2, the first name", &all, 8, 0, 7},
        {"combat 4, armory 3: tier 3, even: the first name", &all, 4, 3, 10},
        {"combat 5: tier 1, odd: the second name", &all, 5, 0, 5},
        {"combat 1: tier 0, odd", &all, 1, 0, 2},
        {"an armory level beyond 3 counts as 3", &all, 2, 9, 10},
        {"only a lower tier's name is there", &pistols_only, 10, 3, 3},
        {"tier 3 falls to its own third name", &lmg_only_as_rifle, 2, 3, 7},
        {"nothing of the lists is there", nullptr, 5, 1, std::nullopt},
    };
    const std::vector<WeaponEntry> none;
    for (const Case& c : cases) {
        // Both branches are const lvalues, so this binds without copying a list.
        const std::vector<WeaponEntry>& list = c.list ? *c.list : none;
        EXPECT_EQ(crew_weapon_from(list, c.stat, c.armory), c.hash) << c.what;
    }
}

} // namespace
