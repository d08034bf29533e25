// A ped's life state, its aim, and where its head is.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct LifeState {
    u8 state_class = 0; // 0, 4, 5, 6 from the game become 0 to 3; anything else 4
    u8 raw = 0;

    bool operator==(const LifeState&) const = default;
};
LifeState life_state_of(u32 game_value);
Result<LifeState> ped_life_state(const Ped& ped);

// 0 to 100.
Status set_ped_accuracy(const Ped& ped, u32 accuracy);

// The head bone's position in the world, from the ped's skeleton.
Result<Vec3> ped_head_position(const Ped& ped);

} // namespace ormel
