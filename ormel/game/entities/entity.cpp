/*
 * Ties an object address to its pool handle when a reference is made, and compares the two again
 * at each check.
 */
#include "ormel/game/entities/entity.h"

#include "ormel-rt/engine/engine.h"

namespace ormel {

namespace {

bool is_entity_kind(EntityKind kind) { return static_cast<u8>(kind) <= static_cast<u8>(EntityKind::Building); }

} // namespace

std::optional<Entity> entity_of_object(EntityKind kind, u64 object) {
    // None is 255 and indexes no pool, so it has to stop here, before pool_of.
    if (!is_entity_kind(kind))
        return std::nullopt;
    const PoolHandle ph = pool_handle(pool_of(kind), object);
    if (!ph.valid)
        return std::nullopt;
    return Entity{object, ph.handle, kind};
}

Status check_reference(const Entity& entity) {
    if (is_entity_kind(entity.kind)) {
        const PoolHandle ph = pool_handle(pool_of(entity.kind), entity.object);
        if (ph.valid && ph.handle == entity.handle)
            return {};
    }
    return Error::entity_gone(entity.object);
}

} // namespace ormel
