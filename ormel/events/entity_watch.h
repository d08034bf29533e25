// Entities that came or went: the watched kinds' pools sampled every 250 ms and
// compared with the last sample by one merge walk over (address, handle).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ormel/events/event_types.h"

namespace ormel {

struct TrackedEntity {
    u64 object = 0;
    u32 handle = 0;
    bool model_known = false;
    u64 model = 0;
};

struct KindTracking {
    EntityKind kind = EntityKind::None;
    std::vector<TrackedEntity> entities; // ascending by address, then handle
};

struct EntityWatch {
    u64 sampled_at = 0;
    // One entry per watched kind, in the order the kinds were first sampled.
    std::vector<KindTracking> kinds;
};

inline constexpr u64 kEntitySampleMs = 250;

using ModelReader = std::optional<u64> (*)(const Entity&);

// The live items of the kind's pool that the pool accepts, ascending by address and
// then handle; empty for a missing pool.
std::vector<Entity> sample_pool(EntityKind kind);

// Compares `now` (sorted as sample_pool answers) with the kind's tracking entry and
// replaces the entry with it. The first sample of a kind only records. Models are
// read only for entities the entry did not hold.
void track_kind(EntityWatch& watch, EntityKind kind, std::span<const Entity> now, ModelReader read_model,
                std::vector<Entity>& created, std::vector<RemovedEntity>& removed);

} // namespace ormel
