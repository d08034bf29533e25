/*
 * Finds which entities of a kind appeared or vanished between two samples of its pool. One
 * function turns the pool into a sorted list; the other walks that list beside the stored one,
 * fills the two output lists and stores the new state. Both lists must share one sort order, or
 * the walk would report entities that never came or went.
 */
#include "ormel/events/entity_watch.h"

#include <algorithm>

#include "ormel-rt/engine/engine.h"

namespace ormel {

namespace {

TrackedEntity tracked(const Entity& e, ModelReader read_model) {
    std::optional<u64> model = read_model(e);
    return TrackedEntity{e.object, e.handle, model.has_value(), model.value_or(0)};
}

} // namespace

std::vector<Entity> sample_pool(EntityKind kind) {
    std::vector<Entity> out;
    const u32 pool = pool_of(kind);
    for (u64 address : pool_live_entities(pool)) {
        PoolHandle h = pool_handle(pool, address);
        if (h.valid)
            out.push_back(Entity{address, h.handle, kind});
    }
    std::sort(out.begin(), out.end(), [](const Entity& a, const Entity& b) {
        // Must stay the order track_kind compares in: address first, handle on ties.
        return a.object != b.object ? a.object < b.object : a.handle < b.handle;
    });
    return out;
}

void track_kind(EntityWatch& watch, EntityKind kind, std::span<const Entity> now, ModelReader read_model,
                std::vector<Entity>& created, std::vector<RemovedEntity>& removed) {
    auto entry = std::find_if(watch.kinds.begin(), watch.kinds.end(),
                              [&](const KindTracking& k) { return k.kind == kind; });
    std::vector<TrackedEntity> next;
    next.reserve(now.size());
    if (entry == watch.kinds.end()) {
        for (const Entity& e : now)
            next.push_back(tracked(e, read_model));
        watch.kinds.push_back(KindTracking{kind, std::move(next)});
        return;
    }
    const std::vector<TrackedEntity>& before = entry->entities;
    usize i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        const TrackedEntity* b = i < before.size() ? &before[i] : nullptr;
        const Entity* n = j < now.size() ? &now[j] : nullptr;
        if (b && n && b->object == n->object && b->handle == n->handle) {
            // The stored copy carries over, model included, so a later removal can report the
            // model without reading an object that is gone.
            next.push_back(*b);
            ++i, ++j;
        } else if (b && (!n || b->object < n->object || (b->object == n->object && b->handle < n->handle))) {
            // The stored item sorts first, so the new sample lacks it. A reused address counts as
            // both: stored (0x10, 5) against new (0x10, 7) gives a removal, then a creation.
            removed.push_back(RemovedEntity{b->model_known, b->model, Entity{b->object, b->handle, kind}});
            ++i;
        } else {
            created.push_back(*n);
            next.push_back(tracked(*n, read_model));
            ++j;
        }
    }
    entry->entities = std::move(next);
}

} // namespace ormel
