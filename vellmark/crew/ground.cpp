/*
 * Chooses the height to put something at by asking the game in three ways, and gives back the
 * caller's z when none of them answers.
 */
#include "vellmark/crew/ground.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel/game/world/probes.h"

namespace ormel {

namespace {
constexpr float kHeightQueryAboveM = 40.0f;
constexpr float kProbeReachM = 60.0f;
constexpr u32 kProbeMapFlags = 1;
} // namespace

float ground_z_at(float x, float y, float z) {
    Result<std::optional<float>> ground = ground_height({x, y, z + kHeightQueryAboveM});
    // Two tests: the call can fail, or succeed and find no ground. Either way the probe is tried
    // next.
    if (ground.is_ok() && ground.value())
        return *ground.value() + kAboveGroundM;
    Result<std::optional<ProbeHit>> hit = shape_probe({x, y, z + kProbeReachM}, {x, y, z - kProbeReachM}, kProbeMapFlags,
                                                      std::nullopt);
    if (hit.is_ok() && hit.value())
        return hit.value()->position.z + kAboveGroundM;
    // Out at sea neither finds ground: the surface the game answers there, when it does.
    Result<float> surface = height_at(x, y);
    // Exactly 0 counts as no answer, so z then comes back without the 0.4 m added.
    if (surface.is_ok() && math::finite(surface.value()) && surface.value() != 0.0f)
        return surface.value() + kAboveGroundM;
    return z;
}

} // namespace ormel
