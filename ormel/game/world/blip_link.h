// A blip that follows an entity, kept in the mod context and moved every frame.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct BlipLink {
    u64 object = 0; // the entity's object address
    u32 blip = 0;
    u32 pool_handle = 0;
    EntityKind kind = EntityKind::Ped;

    bool operator==(const BlipLink&) const = default;
};

} // namespace ormel
