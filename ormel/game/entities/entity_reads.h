// Direct reads of an entity's game object: position, heading, axes, velocity,
// health and the vehicle a ped sits in. Each checks the reference first.
#pragma once

#include <optional>

#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

Result<Vec3> ped_position(const Ped& ped);
Result<Vec3> vehicle_position(const Vehicle& vehicle);
// The position of any game object from its sector and offset, without a check.
Vec3 object_position(u64 object);

// Radians in (-pi, pi].
Result<float> ped_heading(const Ped& ped);
Result<float> vehicle_heading(const Vehicle& vehicle);
// The heading of any game object from its forward axis, without a check.
float entity_heading(u64 object);

struct Axes {
    Vec3 right;
    Vec3 forward;
    Vec3 up;

    bool operator==(const Axes&) const = default;
};
Result<Axes> entity_axes(const Entity& entity);

// Metres per second; Refused when the entity has no physics.
Result<Vec3> entity_velocity(const Entity& entity);
Result<float> entity_speed(const Entity& entity);

struct Health {
    float current = 0;
    float maximum = 0;
};
Result<Health> entity_health(const Entity& entity);

// The model hash from the entity's model info (0 when it has none); none when the
// entity no longer checks or its model info is no game address.
std::optional<u64> entity_model(const Entity& entity);

// The vehicle the ped sits in, none when it sits in none.
Result<std::optional<Vehicle>> ped_vehicle(const Ped& ped);

} // namespace ormel
