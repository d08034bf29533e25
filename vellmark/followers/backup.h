// Calling backup: Available soldiers spawned beside the boss as his followers, and the
// retry that waits for their models to stream in.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// One try: ModelStreaming (nobody spawned) while a soldier's model is still loading;
// refusals are shown and answer success. Borrows the state.
Status spawn_backup_soldiers(const CallCtx& ctx, ModStateCell& state, std::optional<u32> soldier);

// Where the k-th backup ped of a call appears, around the boss in world axes, given how
// many backup followers were with him before the call.
struct SpawnOffset {
    float x = 0;
    float y = 0;

    bool operator==(const SpawnOffset&) const = default;
};
SpawnOffset backup_spawn_offset(u64 k, u64 backup_before);

} // namespace ormel
