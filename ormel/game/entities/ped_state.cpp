/*
 * Reads and sets ped state in two ways. Life state and accuracy go through script commands, which
 * need a script handle from script_handle. The head position is worked out from the skeleton in
 * game memory: the head bone's index leads to a slot, the slot to an offset in the ped's own
 * space, and the ped's axes and position carry that offset into the world.
 */
#include "ormel/game/entities/ped_state.h"

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using SkeletonFn = u64(ORMEL_MSABI*)(u64 ped);
using BoneIndexFn = bool(ORMEL_MSABI*)(u64 skeleton, u32 bone, i32* index);

Vec3 plus(const Vec3& a, const Vec3& b, float k) { return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k}; }

} // namespace

// Maps 0, 4, 5 and 6 to 0, 1, 2 and 3, and everything else to 4. The second field keeps the low
// byte of the game's value: 5 gives {2, 5} and 9 gives {4, 9}.
LifeState life_state_of(u32 game_value) {
    u8 c = 4;
    switch (game_value) {
    case 0: c = 0; break;
    case 4: c = 1; break;
    case 5: c = 2; break;
    case 6: c = 3; break;
    default: break;
    }
    return {c, static_cast<u8>(game_value)};
}

Result<LifeState> ped_life_state(const Ped& ped) {
    const Handle handle = TRY(script_handle(ped));
    CommandArgs args;
    args.push(handle);
    return life_state_of(call_command_at(gb::kCmdPedLifeState, args, 1).u32_at(0));
}

Status set_ped_accuracy(const Ped& ped, u32 accuracy) {
    // Accuracy is unsigned, so the upper bound is the only test, and it runs before the ped is
    // looked at.
    if (accuracy > gb::kAccuracyMax)
        return Error::invalid_argument("accuracy is 0 to 100");
    const Handle handle = TRY(script_handle(ped));
    CommandArgs args;
    args.push(handle).push_u32(accuracy);
    call_command_at(gb::kCmdSetPedAccuracy, args, 0);
    return {};
}

Result<Vec3> ped_head_position(const Ped& ped) {
    const u64 object = ped.object();
    // A stale reference is reported as Refused here, not as EntityGone. The address must also be a
    // multiple of 4 and in range before the game function gets it.
    if (check_reference(ped).is_error() || object % 4 != 0 || !game_range_ok(object))
        return Error::refused("the ped has no skeleton");
    const u64 skeleton = game_function<SkeletonFn>(gb::kFnPedSkeleton)(object);
    if (skeleton == 0)
        return Error::refused("the ped has no skeleton");
    if (!game_address_ok(skeleton))
        return Error::refused("the ped has no head bone");
    i32 index = -1;
    // A negative index is refused even when the call reports success, since it is cast to unsigned
    // below.
    if (!game_function<BoneIndexFn>(gb::kFnBoneIndex)(skeleton, gb::kHeadBone, &index) || index < 0)
        return Error::refused("the ped has no head bone");

    const u32 bones = game_read<u32>(skeleton + gb::kSkeletonBoneCountField);
    const i32 matrices = game_read<i32>(skeleton + gb::kSkeletonMatrixCountField);
    const u64 data = game_read<u64>(skeleton + gb::kSkeletonDataField);
    // matrices is signed, so it is tested above 0 before the cast to u32. Both limits keep the
    // table offsets computed from these counts bounded.
    if (bones == 0 || matrices <= 0 || bones >= gb::kSkeletonCountLimit ||
        static_cast<u32>(matrices) >= gb::kSkeletonCountLimit || !game_address_ok(data))
        return Error::refused("the ped's skeleton isn't readable");

    const u64 m = static_cast<u64>(matrices);
    Vec3 offset;
    bool readable = false;
    if (static_cast<u32>(index) < bones) {
        // The slot table holds one i16 per bone, hence 2 * index, and its start moves with the
        // matrix count.
        const i16 slot = game_read<i16>(data + gb::kSkeletonSlotsBase + gb::kSkeletonSlotsPerMatrix * m +
                                        2 * static_cast<u64>(index));
        if (slot >= 0 && slot < matrices) {
            // Offsets are counted from entry m on: with 80 matrices, slot 3 reads entry 83.
            const u64 at = data + gb::kSkeletonOffsetsBase + gb::kSkeletonOffsetBytes * (m + static_cast<u64>(slot));
            offset = {game_read<float>(at), game_read<float>(at + 4), game_read<float>(at + 8)};
            readable = math::finite(offset.x) && math::finite(offset.y) && math::finite(offset.z);
        }
    }
    if (!readable)
        return Error::refused("the ped's head bone isn't readable");

    const Axes axes = TRY(entity_axes(ped));
    const Vec3 position = TRY(ped_position(ped));
    // Steps along each axis by the matching part of the offset. At (10, 20, 30) with forward (-1,
    // 0, 0) and up (0, 0, 1), an offset of (0, 0.5, 1.5) gives (9.5, 20, 31.5).
    return plus(plus(plus(position, axes.right, offset.x), axes.forward, offset.y), axes.up, offset.z);
}

} // namespace ormel
