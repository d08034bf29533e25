// What is where: entities and peds near a point, interiors, the game's vehicle
// models, and the player's standing with the law and the relationship groups.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

class ModCell;

// Live entities of the kind within the radius (three-dimensional), nearest first,
// equal distances in pool order. InvalidArgument for a NaN or negative radius.
Result<std::vector<Entity>> entities_in_radius(EntityKind kind, const Vec3& center, float radius);
// The same for peds, without the player's ped.
Result<std::vector<Ped>> peds_near(const Vec3& center, float radius);

struct Interior {
    bool inside = false;
    u32 id = 0;

    bool operator==(const Interior&) const = default;
};
Result<Interior> entity_interior(const Entity& entity);

struct VehicleModelEntry {
    std::string name;   // possibly empty
    std::string second; // the second label's text, possibly empty
    u64 model_hash = 0;

    bool operator==(const VehicleModelEntry&) const = default;
    void fmt_display(TextSink& sink) const;
};
// Named before unnamed, then by the second text and the name without ASCII case,
// then by the model hash.
bool vehicle_model_entry_order(const VehicleModelEntry& a, const VehicleModelEntry& b);
std::vector<VehicleModelEntry> list_vehicle_models();

// 0 to 6; 0 when the game has no player record for the ped.
Result<u32> wanted_level(const Ped& ped);
Status set_wanted_level(const Ped& ped, u32 level);
// 1 to 4 from the first of the four profile values that does not hand over.
Result<u8> criminal_status_tier(ModCell& context);

// Whether the game knows the relationship group.
bool relationship_group_known(u32 group);
// NotFound unless the game knows both groups.
Status set_group_relation(u32 group_a, u32 group_b, u32 relation);
// Hostile both ways between the group and the player's group.
Status set_relation_with_player_group(u32 group);
// Neutral both ways again, as the group was before the mod turned it hostile.
Status clear_relation_with_player_group(u32 group);

} // namespace ormel
