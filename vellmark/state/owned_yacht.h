// The owned yacht off Ocean Beach, its parked sea helicopter and deck armory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

struct ArmoryStation {
    Handle prop;
    u64 kind = 0; // 0 to 3
    Vec3 pos;

    bool operator==(const ArmoryStation&) const = default;
};

inline constexpr Vec3 kYachtAnchor = {1950.0f, -850.0f, 3.2f};

struct OwnedYachtState {
    std::optional<Handle> yacht;
    std::optional<Handle> sea_heli;
    bool deck_request = false; // the boss is to be put on the deck
    u64 deck_request_ms = 0;
    std::string model_name; // the model the yacht was spawned with
    std::vector<ArmoryStation> stations;
    std::optional<u32> blip;
    u64 spawn_ms = 0;
    u64 heli_spawn_ms = 0;
    u64 pickup_ms[4] = {0, 0, 0, 0}; // per station kind
    u64 respawn_ms = 0;
    Vec3 deck = kYachtAnchor; // the deck spawn point, the anchor until probed
    bool settled = false;
    bool heli_settled = false;
    bool player_frozen = false;
    bool start_done = false;
    bool down = false;
};

} // namespace ormel
