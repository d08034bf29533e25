/*
 * Turns small stored numbers into the words shown to the player. Every function is total: a number
 * without a name of its own falls to a default text, so callers need no range check.
 */
#include "vellmark/menus/menu_texts.h"

namespace ormel {

std::string_view morale_label(u8 m) {
    // The bounds are exclusive and tested in rising order, so the first match decides: 24 is
    // Mutinous, 25 already Unhappy.
    if (m < 25)
        return "Mutinous";
    if (m < 45)
        return "Unhappy";
    if (m < 65)
        return "Steady";
    if (m < 85)
        return "Loyal";
    return "Fanatical";
}

std::string_view alignment_label(i32 a) {
    if (a < -59)
        return "Ghost Professional";
    if (a < -19)
        return "Professional";
    if (a < 20)
        return "Pragmatic";
    if (a < 60)
        return "Ruthless";
    return "Apex Warlord";
}

std::string_view lethality_name(u8 lethality) {
    switch (lethality) {
    case 0: return "Low / Non-Lethal";
    case 2: return "High Lethality";
    default: return "Balanced";
    }
}

std::string_view on_off(bool on) { return on ? "On" : "Off"; }

std::string_view manager_role_name(u8 role) {
    switch (role) {
    case 1: return "Runs Gang Raids";
    case 2: return "Runs Jewelry Heists";
    case 3: return "Runs Convoy Hits";
    case 4: return "Runs Ransom Ops";
    case 5: return "Recruiter";
    default: return "Idle";
    }
}

std::string_view loot_kind_name(u8 loot) {
    switch (loot) {
    case 1: return "Jewelry";
    case 2: return "Marked Bills";
    case 3: return "Ransom";
    default: return "Drugs";
    }
}

// The comparison comes first because the subtraction is unsigned: end 100 at minute 130 would wrap
// to a huge number instead of giving 0.
u64 minutes_left(u64 end_min, u64 now_min) { return end_min > now_min ? end_min - now_min : 0; }

} // namespace ormel
