// What this library created and what it may remove. Peds and objects it created are
// listed process-wide (any thread may ask, under the host's lock); other peds only
// go when they are ambient and nothing holds them, the player never.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// Appends (object, pool handle) after dropping the entries that no longer name a
// live ped or object.
void remember_spawned(u64 object, u32 pool_handle);
// Takes the entry out; false when it is not listed.
bool take_spawned_entry(u64 object, u32 pool_handle);
// Frees the list under the host's lock, as unload does; what was spawned stays in
// the game.
void release_spawned_list();

// A ped or vehicle of the ambient population that no mission holds.
bool is_ambient_entity(const Entity& entity);

// EntityGone; Refused for the player, for what a mission or the player needs and for
// objects this library did not create; Unsupported for buildings.
Status remove_entity(const Entity& entity);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Empties the list and frees it, as at load.
void reset_spawned_list();
} // namespace testing_only
#endif

} // namespace ormel
