/*
 * Decides what may be deleted, using a process-wide list of spawned peds and objects.
 * remember_spawned adds (object, pool handle) pairs, and remove_entity takes a pair out again
 * before the game's delete function runs. A listed ped skips the ambient, mission and deletable
 * checks that other peds have to pass, while an unlisted object is refused. Vehicles do not
 * consult the list.
 */
#include "ormel/game/entities/removal.h"

#include <vector>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/host/host.h"

namespace ormel {

namespace gb = game_build;

namespace {

// Address and pool handle both have to match, so a later entity at the same address is not taken
// for the spawned one.
struct SpawnedEntry {
    u64 object;
    u32 handle;
};

// Process-wide and zero at load; the list is made on first use.
struct SpawnedList {
    u64 lock;
    std::vector<SpawnedEntry>* entries;
};
constinit SpawnedList g_spawned{};

using ObjectAnswerFn = u64(ORMEL_MSABI*)(u64 object);
using PedDeletableFn = bool(ORMEL_MSABI*)(u64 ped, u64, u64, u64, u64, u64, u64);
using DeleteWithFlagFn = void(ORMEL_MSABI*)(u64 object, u32 zero);
using VehicleNeededFn = bool(ORMEL_MSABI*)(u32 id);
using DeleteObjectFn = void(ORMEL_MSABI*)(u64 object);

// Asks the ped pool and the object pool in turn, because an entry does not record its kind.
bool still_live(const SpawnedEntry& e) {
    for (EntityKind kind : {EntityKind::Ped, EntityKind::Object}) {
        const PoolHandle ph = pool_handle(pool_of(kind), e.object);
        if (ph.valid && ph.handle == e.handle)
            return true;
    }
    return false;
}

bool ambient_population(u64 object) {
    const u32 type = (game_read<u32>(object + gb::kEntityPopulationField) >> gb::kPopulationShift) & gb::kPopulationMask;
    return type >= gb::kPopulationAmbientFirst && type <= gb::kPopulationAmbientLast;
}

bool held_by_mission(u64 object) { return game_function<ObjectAnswerFn>(gb::kFnMissionHolder)(object) != 0; }

Status remove_ped(const Entity& ped) {
    // This comes before the list lookup, so even a listed ped is refused while it is the player's.
    const u64 player = game_read<u64>(game_image_base() + gb::kPlayerPedPointer);
    if (ped.object == player)
        return Error::refused("the player can't be removed");
    // For an unlisted ped the && order matters: the game's deletable function is asked last, and
    // only about an ambient ped that no mission holds.
    if (!take_spawned_entry(ped.object, ped.handle)) {
        const bool deletable = ambient_population(ped.object) && !held_by_mission(ped.object) &&
                               game_function<PedDeletableFn>(gb::kFnPedDeletable)(ped.object, 0, 0, 0, 0, 0, 0);
        if (!deletable)
            return Error::refused("a mission or the player needs it");
    }
    game_function<DeleteWithFlagFn>(gb::kFnDeletePed)(ped.object, 0);
    return {};
}

Status remove_vehicle(const Entity& vehicle) {
    const u32 id = game_read<u32>(vehicle.object + gb::kObjectIdField);
    if (held_by_mission(vehicle.object) || game_function<VehicleNeededFn>(gb::kFnVehicleNeeded)(id))
        return Error::refused("a mission or the player needs it");
    game_function<DeleteWithFlagFn>(gb::kFnDeleteVehicle)(vehicle.object, 0);
    return {};
}

} // namespace

void remember_spawned(u64 object, u32 pool_handle) {
    host::LockGuard guard(&g_spawned.lock);
    if (!g_spawned.entries)
        g_spawned.entries = new std::vector<SpawnedEntry>();
    std::vector<SpawnedEntry>& list = *g_spawned.entries;
    // Compacts in place: kept never passes i, so no unchecked entry is overwritten. With live,
    // dead, live the third entry moves to slot 1 and resize(2) drops the tail.
    usize kept = 0;
    for (usize i = 0; i < list.size(); ++i)
        if (still_live(list[i]))
            list[kept++] = list[i];
    list.resize(kept);
    list.push_back({object, pool_handle});
}

bool take_spawned_entry(u64 object, u32 pool_handle) {
    host::LockGuard guard(&g_spawned.lock);
    if (!g_spawned.entries)
        return false;
    std::vector<SpawnedEntry>& list = *g_spawned.entries;
    for (usize i = 0; i < list.size(); ++i) {
        if (list[i].object != object || list[i].handle != pool_handle)
            continue;
        // The last entry fills the gap, so the list does not keep its order.
        list[i] = list.back();
        list.pop_back();
        return true;
    }
    return false;
}

bool is_ambient_entity(const Entity& entity) {
    if (check_reference(entity).is_error())
        return false;
    if (entity.kind != EntityKind::Ped && entity.kind != EntityKind::Vehicle)
        return false;
    return ambient_population(entity.object) && !held_by_mission(entity.object);
}

Status remove_entity(const Entity& entity) {
    TRY(check_reference(entity));
    switch (entity.kind) {
    case EntityKind::Ped: return remove_ped(entity);
    case EntityKind::Vehicle: return remove_vehicle(entity);
    case EntityKind::Object:
        // Taking the entry is permission and bookkeeping in one step: one entry allows one delete.
        if (!take_spawned_entry(entity.object, entity.handle))
            return Error::refused("only objects this mod spawned can be removed");
        game_function<DeleteObjectFn>(gb::kFnDeleteObject)(entity.object);
        return {};
    case EntityKind::Building:
    case EntityKind::None: break;
    }
    return Error::unsupported("removing buildings");
}

void release_spawned_list() {
    host::LockGuard guard(&g_spawned.lock);
    delete g_spawned.entries;
    // With the pointer null, take_spawned_entry answers false and a later remember_spawned starts
    // a new list.
    g_spawned.entries = nullptr;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_spawned_list() {
    delete g_spawned.entries;
    g_spawned.entries = nullptr;
    g_spawned.lock = 0;
}
} // namespace testing_only
#endif

} // namespace ormel
