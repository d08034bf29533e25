/*
 * Asks the game about world geometry: a probe along a line, and three separate height queries, two
 * through game functions and one through a script command. Inputs are checked to be finite before
 * the game is called. shape_probe starts a probe, reads its result within the same call and turns
 * the handle it hit into an entity.
 */
#include "ormel/game/world/probes.h"

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/arguments.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using GroundHeightFn = bool(ORMEL_MSABI*)(const float* point, float* z, u8* scratch);
using HeightAtFn = float(ORMEL_MSABI*)(float x, float y);

} // namespace

Result<std::optional<ProbeHit>> shape_probe(const Vec3& start, const Vec3& end, u32 flags,
                                            const std::optional<Entity>& ignore) {
    if (!finite(start) || !finite(end))
        return Error::invalid_argument("the ends must be finite");
    // Widening to double before subtracting keeps the squares of large finite floats from
    // overflowing. Squared lengths are compared: 3000 by 4000 by 0 gives 25,000,000, exactly the
    // square of 5000, and passes.
    const double dx = double{end.x} - start.x, dy = double{end.y} - start.y, dz = double{end.z} - start.z;
    const double limit = gb::kProbeMaxMetres;
    if (dx * dx + dy * dy + dz * dz > limit * limit)
        return Error::invalid_argument("probes are at most 5 km long");
    // The handle stays as constructed when nothing is to be ignored. If the entity's handle cannot
    // be had, the call ends before a probe is started.
    Handle ignored;
    if (ignore)
        ignored = TRY(script_handle(*ignore));

    CommandArgs start_args;
    start_args.push(start).push(end).push_u32(flags).push(ignored).push_u32(0);
    const u32 probe = call_command_at(gb::kCmdStartProbe, start_args, 1).u32_at(0);
    if (probe == 0)
        return Error::refused("the game has no free shape test");

    // The game writes through the addresses of these locals, so they must outlive the result
    // command and be pushed in the order it expects.
    u32 hit = 0;
    alignas(16) float position[4] = {};
    alignas(16) float normal[4] = {};
    alignas(16) u64 handle_words[2] = {};
    CommandArgs result_args;
    result_args.push_u32(probe)
        .push_address(&hit)
        .push_address(position)
        .push_address(normal)
        .push_address(handle_words)
        .push_u32(0);
    if (call_command_at(gb::kCmdProbeResult, result_args, 1).u32_at(0) != gb::kProbeStatusReady)
        return Error::refused("the probe gave no result");
    if (hit == 0)
        return std::optional<ProbeHit>();
    ProbeHit h{{position[0], position[1], position[2]}, {normal[0], normal[1], normal[2]}, std::nullopt};
    const Handle handle{{handle_words[0], handle_words[1]}};
    // A handle that yields no entity does not fail the probe; the hit is reported with its
    // position and normal alone.
    if (!handle.empty()) {
        Result<Entity> entity = entity_from_handle(handle);
        if (entity.is_ok())
            h.entity = entity.value();
    }
    return std::optional<ProbeHit>(h);
}

Result<std::optional<float>> ground_height(const Vec3& point) {
    if (!finite(point))
        return Error::invalid_argument("the point must be finite");
    const float p[4] = {point.x, point.y, point.z, 0};
    float z = 0;
    alignas(16) u8 scratch[16] = {};
    if (!game_function<GroundHeightFn>(gb::kFnGroundHeight)(p, &z, scratch) || !math::finite(z))
        return std::optional<float>();
    return std::optional<float>(z);
}

Result<float> height_at(float x, float y) {
    if (!math::finite(x) || !math::finite(y))
        return Error::invalid_argument("the point must be finite");
    return game_function<HeightAtFn>(gb::kFnHeightAt)(x, y);
}

Result<GroundZ> script_ground_z(const Vec3& point) {
    if (!finite(point))
        return Error::invalid_argument("the point must be finite");
    const float nan = __builtin_nanf("");
    // Starting from NaN means a command that answers true without writing a height is reported as
    // not found, not as a height of 0.
    alignas(16) float out[4] = {nan, nan, nan, nan};
    CommandArgs args;
    args.push(point).push_address(out);
    const bool answered = call_command_at(gb::kCmdScriptGroundZ, args, 1).bool_at(0);
    if (!answered || !math::finite(out[0]))
        return GroundZ{};
    return GroundZ{true, out[0]};
}

} // namespace ormel
