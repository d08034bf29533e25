// The water and ground tests the placement searches are built from: is a point open
// water, is there water all the way along a line, how high is the ground around a
// point, is a helicopter down, does a point lie on a road. All of them only ask the
// game; a query that fails counts as the test failing (no water, no ground).
#pragma once

#include <optional>
#include <span>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// The water surface at (x, y) as the game's water query answers from `at`; none where
// there is no water, where the query fails or the height is not a number.
std::optional<float> water_surface_at(const Vec3& at);

// The ground under (x, y) probed from `from_z` down: none where the game finds none.
std::optional<float> ground_below(float x, float y, float from_z);

// The game's on-road test: true only when it says the point lies on a road.
bool lies_on_road(ModCell& context, const Vec3& point);

// The height of the map at (x, y) through the game's terrain function; none where it
// answers 0 or a value that is not a finite number.
std::optional<float> terrain_height(float x, float y);

// Probe flags of the placement probes: the map's shapes, vehicles and objects.
u32 obstacle_probe_flags();
// Whether a probe from `from` to `to` (ignoring `ignore`) hits anything; a probe the
// game does not answer counts as a hit.
bool probe_blocked(const Vec3& from, const Vec3& to, const std::optional<Entity>& ignore);

struct WaterDepth {
    bool open = false;
    float water_z = 0; // the surface, when there is water
};
// The water height asked at (x, y, z + 2); open when the ground probed from 30 m above
// the surface is missing or lies more than `depth` below it.
WaterDepth water_depth_probe(float x, float y, float z, float depth);

// The first point of the rings (radii in order) around `centre` with water over ground
// more than 1 m down (or none found), as (x, y, surface + 0.4).
std::optional<Vec3> open_water_spot(const Vec3& centre, std::span<const float> radii);

// Open water at least 0.5 m deep every 6 m from `from` to `to` (both ends included),
// asked at `from`'s height.
bool water_run_clear(const Vec3& from, const Vec3& to);

// The median ground height of a 40 m ring of 8 points around `point` (probed from 60 m
// above it); none with fewer than 5 heights found.
std::optional<float> ground_height_around(const Vec3& point);

// Whether a helicopter is down: still on water (water allowed), or slow and within 4 m
// of what a probe under it hits. False when its position cannot be read.
bool heli_touched_down(const Vehicle& vehicle, bool water_allowed);

} // namespace ormel
