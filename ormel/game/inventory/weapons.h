// Weapons: giving one to a ped and drawing it once it has arrived, what a ped
// holds, and the game's weapons with their groups.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/inventory/weapon_draw.h"

namespace ormel {

class ModCell;
struct ModContext;

// Gives the weapon with its rounds (capped at the i32 maximum) and queues its
// draw. A weapon the ped already holds counts as given even when the game adds
// nothing.
Status give_weapon(ModCell& context, u64 now, const Ped& ped, u32 weapon_hash, u32 ammo);

// One try of a queued draw; true while the entry is to stay queued.
bool draw_weapon_step(const PendingWeaponDraw& draw, u64 now);
void drain_weapon_draws(ModContext& context, u64 now);

struct HeldWeapon {
    bool armed = false;
    u32 hash = 0; // meaningful only when armed
};
Result<HeldWeapon> ped_weapon(const Ped& ped);
// Rounds in the clip of the ped's weapon `hash`; none when the game can't count them.
std::optional<i32> ped_clip_rounds(const Ped& ped, u32 hash);

struct WeaponEntry {
    std::string display_name; // empty when the game has no label for it
    std::string group_name;
    u32 group_index = 0; // row of the group table, 13 for a group not in it
    u32 hash = 0;

    bool operator==(const WeaponEntry&) const = default;
    // The display name, or the hash as 0x and eight lower-case digits.
    void fmt_display(TextSink& sink) const;
};

// Group first, named before unnamed, then the names compared without ASCII case.
bool weapon_entry_order(const WeaponEntry& a, const WeaponEntry& b);
// The game's weapons in that order.
std::vector<WeaponEntry> list_weapons();

} // namespace ormel
