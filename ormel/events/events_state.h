// What the events pump keeps in the runtime: the mod's handler lists and zones from
// its registration, the player sample and the entity tracking.
#pragma once

#include <vector>

#include "ormel/events/entity_watch.h"
#include "ormel/events/event_types.h"
#include "ormel/events/player_watch.h"

namespace ormel {

struct EventsState {
    std::vector<EventHandler> handlers;
    std::vector<GameEventHandler> game_handlers;
    std::vector<EntityCreatedHandler> created_handlers;
    std::vector<EntityRemovedHandler> removed_handlers;
    std::vector<EventZone> zones;
    PlayerWatch player;
    EntityWatch entities;
};

} // namespace ormel
