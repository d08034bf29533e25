// The mod's own script commands, found by hash in the game's command table: a
// command the running build lacks is simply not called. Each wrapper that takes
// an entity needs its script handle first and calls nothing without one. Those
// that take positions, speeds or ranges refuse values that are not finite
// (InvalidArgument) before anything reaches the game.
#pragma once

#include <optional>
#include <utility>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

class ModCell;

// A yes/no question whose command may be missing.
enum class Tristate : u8 { No = 0, Yes = 1, NotAsked = 2 };

// Each answers whether the (last) command was found and called.
bool set_new_ped_defaults(ModCell& context, const Ped& ped);
Result<bool> heli_fly_to(ModCell& context, const Ped& pilot, const Vehicle& helicopter, const Vec3& position,
                         float speed, i32 height_word);
Result<bool> heli_fly_to_and_land(ModCell& context, const Ped& pilot, const Vehicle& helicopter, const Vec3& position,
                                  float speed);
Result<bool> drive_to_point(ModCell& context, const Ped& driver, const Vehicle& vehicle, const Vec3& position,
                            float speed, float stop_range, u32 driving_style);
// The boat stops within `stop_range` metres of the position.
Result<bool> boat_drive_to(ModCell& context, const Ped& captain, const Vehicle& boat, const Vec3& position, float speed,
                           float stop_range);
bool set_entity_frozen(ModCell& context, const Handle& entity, bool freeze);
bool open_parachute(ModCell& context, const Ped& ped);
Tristate set_vehicle_on_wheels(ModCell& context, const Vehicle& vehicle);
bool clear_ped_tasks(ModCell& context, const Ped& ped);

struct RoadNode {
    Vec3 position;
    float heading = 0; // radians, as the game answers it

    bool operator==(const RoadNode&) const = default;
    void fmt_debug(TextSink& sink) const;
};
// None unless found with finite coordinates that are not both 0 in x and y.
Result<std::optional<RoadNode>> nearest_road_node(ModCell& context, const Vec3& position, u32 node_flags);

bool set_vehicle_door_lock(ModCell& context, const Vehicle& vehicle, u32 state);
bool set_ped_combat_ready(ModCell& context, const Ped& ped);
Result<Tristate> is_point_occupied(ModCell& context, const Vec3& position);

struct GroupAnswer {
    bool found = false;
    u32 group = 0;
};
GroupAnswer ped_relationship_group(ModCell& context, const Ped& ped);
// Against the other ped, or anyone when there is none (or it has no handle).
bool ped_in_combat_with(ModCell& context, const Ped& ped, const std::optional<Ped>& other);
bool hold_ped_to_orders(ModCell& context, const Ped& ped);
bool release_ped_orders(ModCell& context, const Ped& ped);

} // namespace ormel
