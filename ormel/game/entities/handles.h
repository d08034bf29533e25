// The game's script handles of entities, both ways, and task references made
// from them.
#pragma once

#include <optional>

#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// Refused for buildings and when the game answers an empty handle.
Result<Handle> script_handle(const Entity& entity);

// InvalidArgument for an empty handle; EntityGone when the game has no object for
// it or no pool holds the object. Kinds are tried as ped, vehicle, object, building.
Result<Entity> entity_from_handle(const Handle& handle);

// None for an empty handle, no object, or an object of another kind.
std::optional<Ped> ped_from_handle(const Handle& handle);
std::optional<Vehicle> vehicle_from_handle(const Handle& handle);

// A task given to a ped, to ask later how it is doing.
struct TaskRef {
    Handle ped;
    u32 task_type = 0;

    bool operator==(const TaskRef&) const = default;
};

// Reads the ped's handle again; its errors pass through.
Result<TaskRef> make_task_ref(const Ped& ped, u32 task_type);

} // namespace ormel
