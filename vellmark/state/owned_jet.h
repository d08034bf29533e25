// The owned jet at the airfield.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

struct OwnedJetState {
    std::optional<Handle> jet;
    bool travel = false; // set by the trip to the jet
    u64 travel_ms = 0;
    std::optional<u32> blip; // made by the jet's delivery
    u64 spawn_ms = 0;
    bool called = false;
    bool spawned = false;
    bool ready = false;
};

} // namespace ormel
