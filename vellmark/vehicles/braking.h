// Bringing a gang vehicle to a stop beside the boss, and the velocity nudges that
// steer a descending helicopter onto its spot between the pilot's own orders. The
// nudges are small so that the game's own driving and flight stay in control.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// The braking rule: faster than 0.55 m/s keeps 0.45 of the horizontal velocity, faster
// than 0.15 m/s stops it, slower is left; a downward vertical velocity stays, an
// upward one becomes 0 (only when the horizontal velocity changes).
Vec3 braked_velocity(const Vec3& velocity);

// Clears the driver's tasks when one is given, then brakes the vehicle once (nothing
// when its velocity cannot be read).
void brake_vehicle(const CallCtx& ctx, const Vehicle& vehicle, const std::optional<Ped>& driver);

// The velocity a descending helicopter at `position` moving at `velocity` is given to
// bring it down on `target` (`roof`: a spot high above the ground around it, flown
// onto more gently). None where it is left alone: more than 58 m away, more than 85 m
// or no more than 0.65 m above the spot (unless it is settling within 8 m and 1.5 m).
std::optional<Vec3> heli_descent_velocity(const Vec3& position, const Vec3& velocity, const Vec3& target, bool roof);

} // namespace ormel
