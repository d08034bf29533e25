/*
 * Turns a game event kind into fixed text by a bounds-checked table lookup.
 */
#include "ormel/events/event_types.h"

namespace ormel {

std::string_view game_event_name(GameEventKind kind) {
    // Indexed by the enum's numeric value, so the order must match GameEventKind: 3 gives
    // "entered_vehicle".
    constexpr std::string_view names[] = {
        "player_spawned",   "player_died",      "player_model_changed", "entered_vehicle",  "left_vehicle",
        "switched_seat",    "weapon_changed",   "wanted_level_changed", "interior_changed", "waypoint_set",
        "waypoint_cleared", "waypoint_reached", "zone_entered",         "zone_left",
    };
    const usize i = static_cast<usize>(kind);
    return i < std::size(names) ? names[i] : std::string_view("unknown");
}

} // namespace ormel
