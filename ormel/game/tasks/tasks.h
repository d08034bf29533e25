// Peds' tasks through the game's task commands, and how a given task is doing.
// Handles are looked up first, in argument order; argument checks follow as each
// operation says.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

// 0, 1 and 2: still under way; 3: finished; 4: anything else the game answers.
using TaskStatus = u8;
inline constexpr TaskStatus kTaskFinished = 3;
inline constexpr TaskStatus kTaskOther = 4;

// The game's status value as the framework reports it.
TaskStatus task_status_of(u32 game_value);
Result<TaskStatus> task_status(const TaskRef& task);

// Speeds handed to the game must be finite, like every float.
Result<TaskRef> task_go_to(const Ped& ped, const Vec3& position, float speed);
Result<TaskRef> task_go_to_entity(const Ped& ped, const Entity& target);
Result<TaskRef> task_follow_entity(const Ped& ped, const Entity& target, const Vec3& offset);
// Also how a ped leaves a vehicle: the vehicle is the target.
Result<TaskRef> task_attack(const Ped& ped, const Entity& target, u32 flags);
// Without a passenger index the driver's seat; the move speed is 2^move (a move of
// 128 or more has no finite speed); without a timeout none, and one above the i32
// range is capped.
Result<TaskRef> task_enter_vehicle(const Ped& ped, const Vehicle& vehicle, std::optional<u8> passenger, u32 move,
                                   std::optional<u64> timeout_ms);
Result<TaskRef> task_stand_still(const Ped& ped);
// The ped waits by the other ped until given another task.
Status task_wait_by(const Ped& ped, const Ped& other);
Result<TaskRef> task_wander(const Ped& ped);
Status cancel_ped_tasks(const Ped& ped);
Status task_cruise(const Ped& driver, const Vehicle& vehicle, float speed);
// The speed must be above 0 and stop_within a finite number of at least 0, checked
// before anything else.
Status task_drive_to(const Ped& driver, const Vehicle& vehicle, const Vec3& position, float speed, u32 style,
                     float stop_within);

} // namespace ormel
