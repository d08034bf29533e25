// Direct changes of an entity: position, heading and velocity. The argument
// checks come first, then the reference check, then the game.
#pragma once

#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

inline constexpr float kVelocityLimit = 300.0f; // m/s

// Only through the move methods whose arguments are known.
Status set_position(const Entity& entity, const Vec3& position);
// A ped's move method is called whichever it is.
Status set_ped_position(const Ped& ped, const Vec3& position);
// The heading is brought into (-pi, pi] first.
Status set_heading(const Entity& entity, float heading);
// At most 300 m/s.
Status set_velocity(const Entity& entity, const Vec3& velocity);

} // namespace ormel
