// Blips on the game's map (some follow an entity) and the map waypoint.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/world/blip_link.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

class ModCell;
struct ModContext;

// The blip's game object, none for id 0, an unknown id or a missing blip manager.
std::optional<u64> blip_object(u32 blip);

// A blip at a position; its info object is the game's once the blip exists and
// destroyed again when the game did not take it.
Result<u32> add_blip(u32 sprite, const Vec3& position);
// A blip at the entity that follows it. When the entity turns out stale after the
// blip was made, the blip is removed again.
Result<u32> add_ped_blip(ModCell& context, u32 sprite, const Ped& ped);
Result<u32> add_vehicle_blip(ModCell& context, u32 sprite, const Vehicle& vehicle);
// Replaces any link of the same blip.
void track_blip(ModCell& context, const BlipLink& link);

// Only position blips (the ones made here) move; false, writing nothing, for others.
// InvalidArgument for a position that is not finite, before the blip is looked up.
Result<bool> set_blip_position(u32 blip, const Vec3& position);
// EntityGone for an unknown id; the name is cut to 120 bytes.
Status set_blip_name(u32 blip, std::string_view name);
// Paints the blip in a map colour (a colour hash of the game); EntityGone for an
// unknown id.
Status set_blip_colour(u32 blip, u32 colour_hash);
// Drops the blip's links; EntityGone when the game has no such blip.
Status remove_blip(ModCell& context, u32 blip);

// One pass over the links: blips moved to their entities, links of gone entities
// and of blips that cannot move dropped (an entity at no finite position keeps its
// link, its blip unmoved).
void drain_blip_links(ModContext& context);

// NotInGame while the game has no waypoint object.
Status set_waypoint(const Vec3& position, u64 value);

struct MapPoint {
    float x = 0;
    float y = 0;

    bool operator==(const MapPoint&) const = default;
};
// The waypoint when one is set and both coordinates are finite.
std::optional<MapPoint> map_waypoint();

} // namespace ormel
