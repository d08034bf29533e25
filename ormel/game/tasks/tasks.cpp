/*
 * Gives peds their tasks by calling the game's task commands with script handles. Most functions
 * go through ped_task or ped_target_task, which resolve the handles, let a small callback check
 * and append the remaining arguments, send the command and return a TaskRef. That reference pairs
 * the ped with a task type, and task_status later asks the game about that pair. Cancelling and
 * the driving commands build their arguments themselves and return a plain status. Arguments are
 * positional, so the order of the pushes must match the command.
 */
#include "ormel/game/tasks/tasks.h"

#include <bit>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel/game/arguments.h"

namespace ormel {

namespace gb = game_build;

namespace {

// The command with (ped handle, ...), then the task reference of the ped.
template <typename Fill>
Result<TaskRef> ped_task(const Ped& ped, u64 command, u32 task_type, Fill fill) {
    // An error from the handle or from fill returns before the command is sent, so the ped's
    // current task is left alone.
    const Handle handle = TRY(script_handle(ped));
    CommandArgs args;
    args.push(handle);
    TRY(fill(args));
    call_command_at(command, args, 0);
    return make_task_ref(ped, task_type);
}

// The command with (ped handle, target handle, ...).
template <typename Fill>
Result<TaskRef> ped_target_task(const Ped& ped, const Entity& target, u64 command, u32 task_type, Fill fill) {
    // The ped is resolved before the target, so when both are gone the error is the ped's.
    const Handle handle = TRY(script_handle(ped));
    const Handle target_handle = TRY(script_handle(target));
    CommandArgs args;
    args.push(handle).push(target_handle);
    TRY(fill(args));
    call_command_at(command, args, 0);
    return make_task_ref(ped, task_type);
}

} // namespace

TaskStatus task_status_of(u32 game_value) {
    // Values 0 to 2 carry over unchanged, which ties them to the numbering of the TaskStatus
    // enumerators. Of the rest, the game's finished value has its own answer and others become
    // kTaskOther.
    if (game_value <= 2)
        return static_cast<TaskStatus>(game_value);
    return game_value == gb::kTaskStatusFinished ? kTaskFinished : kTaskOther;
}

Result<TaskStatus> task_status(const TaskRef& task) {
    CommandArgs args;
    // The question names a ped and a task type, not one particular order. A later task of the same
    // type on that ped therefore answers for an older reference too.
    args.push(task.ped).push_u32(task.task_type);
    return task_status_of(call_command_at(gb::kCmdTaskStatus, args, 1).u32_at(0));
}

Result<TaskRef> task_go_to(const Ped& ped, const Vec3& position, float speed) {
    return ped_task(ped, gb::kCmdTaskGoTo, gb::kTaskGoTo, [&](CommandArgs& a) -> Status {
        // The ped's handle is resolved before this callback runs, so a stale ped is reported ahead
        // of a bad position or speed.
        if (!finite(position))
            return positions_not_finite();
        if (!math::finite(speed))
            return speed_not_finite();
        a.push(position).push_f32(speed).push_i32(-1).push_u32(0).push_u32(0).push_u32(0).push_u32(0);
        return {};
    });
}

Result<TaskRef> task_go_to_entity(const Ped& ped, const Entity& target) {
    // It shares its task type with task_go_to, so a status query cannot tell the two apart.
    return ped_target_task(ped, target, gb::kCmdTaskGoToEntity, gb::kTaskGoTo, [](CommandArgs& a) -> Status {
        a.push_u32(0).push_u32(0).push_i32(-1).push_u32(0);
        return {};
    });
}

Result<TaskRef> task_follow_entity(const Ped& ped, const Entity& target, const Vec3& offset) {
    return ped_target_task(ped, target, gb::kCmdTaskFollowEntity, gb::kTaskFollowEntity, [&](CommandArgs& a) -> Status {
        if (!finite(offset))
            return positions_not_finite();
        a.push(offset).push_f32(gb::kFollowEntityDistance).push_u32(gb::kFollowEntityTime).push_u32(1);
        return {};
    });
}

Result<TaskRef> task_attack(const Ped& ped, const Entity& target, u32 flags) {
    return ped_target_task(ped, target, gb::kCmdTaskAttack, gb::kTaskAttack, [&](CommandArgs& a) -> Status {
        a.push_u32(flags).push(Vec3{0, 0, 0}).push_u32(0).push_u32(0);
        return {};
    });
}

Result<TaskRef> task_enter_vehicle(const Ped& ped, const Vehicle& vehicle, std::optional<u8> passenger, u32 move,
                                   std::optional<u64> timeout_ms) {
    return ped_target_task(ped, vehicle, gb::kCmdTaskEnterVehicle, gb::kTaskEnterVehicle, [&](CommandArgs& a) -> Status {
        // The move value becomes a float's exponent further down. At 128 the exponent field would
        // be 255, which encodes infinity, so 127 is the largest accepted.
        if (move >= 128)
            return Error::invalid_argument("the move speed must be finite");
        // The cap is applied while the value is still 64 bits wide, so a huge timeout becomes the
        // cap and does not wrap in the cast. No timeout is passed as -1.
        const i32 timeout = timeout_ms ? static_cast<i32>(*timeout_ms < gb::kTimeoutCap ? *timeout_ms : gb::kTimeoutCap)
                                       : -1;
        const i32 seat = passenger ? i32{*passenger} : gb::kCommandDriverSeat;
        // Shifting 127 + move into the exponent bits with a zero fraction gives 2 to the power of
        // move: 0 yields 1.0, 1 yields 2.0 and 3 yields 8.0.
        a.push_i32(timeout).push_i32(seat).push_f32(std::bit_cast<float>((127 + move) << 23)).push_u32(0);
        return {};
    });
}

Result<TaskRef> task_stand_still(const Ped& ped) {
    return ped_task(ped, gb::kCmdTaskStandStill, gb::kTaskStandStill, [](CommandArgs& a) -> Status {
        a.push_i32(-1);
        return {};
    });
}

Status task_wait_by(const Ped& ped, const Ped& other) {
    // The task type is 0 and the reference is thrown away, so callers learn whether the command
    // was sent but get nothing to query. TRY passes on a stale ped or target.
    TRY(ped_target_task(ped, other, gb::kCmdTaskWaitBy, 0, [](CommandArgs& a) -> Status {
        a.push_i32(-1).push_u32(0).push_u32(0);
        return {};
    }));
    return {};
}

Result<TaskRef> task_wander(const Ped& ped) {
    return ped_task(ped, gb::kCmdTaskWander, gb::kTaskWander, [](CommandArgs& a) -> Status {
        a.push_f32(gb::kWanderRadius).push_u32(0);
        return {};
    });
}

Status cancel_ped_tasks(const Ped& ped) {
    const Handle handle = TRY(script_handle(ped));
    CommandArgs args;
    // Only the ped is named, so this does not depend on a TaskRef from an earlier call.
    args.push(handle).push_u32(0).push_u32(0).push_u32(1).push_u32(1).push_u32(0);
    call_command_at(gb::kCmdCancelPedTasks, args, 0);
    return {};
}

Status task_cruise(const Ped& driver, const Vehicle& vehicle, float speed) {
    const Handle d = TRY(script_handle(driver));
    const Handle v = TRY(script_handle(vehicle));
    // Both handles are resolved first, so a stale driver or vehicle is reported before a bad
    // speed.
    if (!math::finite(speed))
        return speed_not_finite();
    CommandArgs args;
    args.push(d).push(v).push_f32(speed).push_u32(gb::kCruiseStyle).push_u32(0);
    call_command_at(gb::kCmdTaskCruise, args, 0);
    return {};
}

Status task_drive_to(const Ped& driver, const Vehicle& vehicle, const Vec3& position, float speed, u32 style,
                     float stop_within) {
    // The negated comparisons also catch NaN, for which every ordered comparison is false; the
    // finite tests add infinity. A speed of 0 is rejected while a stop_within of 0 is accepted.
    // Unlike in task_cruise, these numbers are checked before the handles.
    if (!(speed > 0) || !math::finite(speed) || !math::finite(stop_within) || !(stop_within >= 0))
        return Error::invalid_argument("speed must be above 0 and stop_within at least 0");
    const Handle d = TRY(script_handle(driver));
    const Handle v = TRY(script_handle(vehicle));
    if (!finite(position))
        return positions_not_finite();
    CommandArgs args;
    args.push(d).push(v).push(position).push_f32(speed).push_u32(style).push_f32(stop_within);
    call_command_at(gb::kCmdTaskDriveTo, args, 0);
    return {};
}

} // namespace ormel
