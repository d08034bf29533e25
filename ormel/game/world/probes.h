// Asking the world where things are: shape-test probes along a line and the
// ground height below a point.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ProbeHit {
    Vec3 position;
    Vec3 normal;
    std::optional<Entity> entity;

    bool operator==(const ProbeHit&) const = default;
};

// A probe of at most 5000 m, read at once: none when it hit nothing; Refused when
// the game has no free probe or no result yet (the caller may probe again).
Result<std::optional<ProbeHit>> shape_probe(const Vec3& start, const Vec3& end, u32 flags,
                                            const std::optional<Entity>& ignore);

// The ground below a point through the game's height query; none when it found no
// finite height; InvalidArgument for a point that is not finite.
Result<std::optional<float>> ground_height(const Vec3& point);

// The map's height at (x, y) through the game's height function, as it answers (the
// caller judges a 0 or a number that is not finite); InvalidArgument for a point that is
// not finite.
Result<float> height_at(float x, float y);

struct GroundZ {
    bool found = false;
    float z = 0;

    bool operator==(const GroundZ&) const = default;
};
// The height through the script command (callers use it for the water surface too);
// InvalidArgument for a point that is not finite.
Result<GroundZ> script_ground_z(const Vec3& point);

} // namespace ormel
