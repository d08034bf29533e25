/*
 * Converts between entities and the two-word handles that script commands take. Towards a handle,
 * the reference is checked and the game fills the words. Back from one, the game names an object,
 * which becomes an entity only if a pool confirms it as live.
 */
#include "ormel/game/entities/handles.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"

namespace ormel {

namespace gb = game_build;

namespace {

using ScriptHandleOfObjectFn = void(ORMEL_MSABI*)(u64 object, u64* words, u32 word_count);
using ObjectOfScriptHandleFn = u64(ORMEL_MSABI*)(const u64* words);

u64 object_of_handle(const Handle& handle) {
    // The game function gets a pointer to this copy, so the caller's const handle isn't exposed to
    // it.
    u64 words[2] = {handle.words[0], handle.words[1]};
    return game_function<ObjectOfScriptHandleFn>(gb::kFnObjectOfScriptHandle)(words);
}

// Looks only in the pool of K, so a vehicle's handle asked for as a ped gives none.
template <EntityKind K>
std::optional<TypedEntity<K>> typed_from_handle(const Handle& handle) {
    if (handle.empty())
        return std::nullopt;
    const u64 object = object_of_handle(handle);
    if (object == 0)
        return std::nullopt;
    return TypedEntity<K>::of_object(object);
}

} // namespace

Result<Handle> script_handle(const Entity& entity) {
    TRY(check_reference(entity));
    if (entity.kind == EntityKind::Building)
        return Error::refused("buildings have no script handle");
    Handle h;
    game_function<ScriptHandleOfObjectFn>(gb::kFnScriptHandleOfObject)(entity.object, h.words, 2);
    // The game function returns nothing, so words left empty are the only sign that it made no
    // handle.
    if (h.empty())
        return Error::refused("the entity has no script handle");
    return h;
}

Result<Entity> entity_from_handle(const Handle& handle) {
    if (handle.empty())
        return Error::invalid_argument("the handle is empty");
    const u64 object = object_of_handle(handle);
    // No object is known at this point, so the error carries address 0; after the pool search
    // below it carries the real one.
    if (object == 0)
        return Error::entity_gone(0);
    for (EntityKind kind : {EntityKind::Ped, EntityKind::Vehicle, EntityKind::Object, EntityKind::Building})
        if (auto e = entity_of_object(kind, object))
            return *e;
    return Error::entity_gone(object);
}

std::optional<Ped> ped_from_handle(const Handle& handle) { return typed_from_handle<EntityKind::Ped>(handle); }

std::optional<Vehicle> vehicle_from_handle(const Handle& handle) {
    return typed_from_handle<EntityKind::Vehicle>(handle);
}

Result<TaskRef> make_task_ref(const Ped& ped, u32 task_type) {
    // script_handle checks the ped, so a TaskRef is never made from a stale reference.
    Handle h = TRY(script_handle(ped));
    return TaskRef{h, task_type};
}

} // namespace ormel
