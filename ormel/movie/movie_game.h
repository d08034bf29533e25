// What the movie layer's files share about the game's objects: operations reached
// through an object's table, the UI lock, and the manager's scene lookup.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/game_build/movies.h"

namespace ormel {

// The operation at a byte offset of the object's table; null when the object, its
// table or the entry fails the game address check.
template <typename Fn>
Fn virtual_function(u64 object, u64 slot) {
    if (!game_address_ok(object))
        return nullptr;
    const u64 table = game_read<u64>(object);
    if (!game_address_ok(table))
        return nullptr;
    const u64 fn = game_read<u64>(table + slot);
    return game_range_ok(fn) ? reinterpret_cast<Fn>(fn) : nullptr;
}

// Holds the game's UI lock (the manager's lock word) for its scope.
class UiLock {
public:
    using LockFn = void(ORMEL_MSABI*)(u64 lock);
    explicit UiLock(u64 manager) : word_(manager + game_build::kUiManagerLockField) {
        game_function<LockFn>(game_build::kFnTakeLock)(word_);
    }
    ~UiLock() { game_function<LockFn>(game_build::kFnReleaseLock)(word_); }
    UiLock(const UiLock&) = delete;
    UiLock& operator=(const UiLock&) = delete;

private:
    u64 word_;
};

// The game's UI movie manager, when its pointer passes the address check.
u64 ui_manager();
// The scene object of the id; none for the manager's "not found" answer or an
// address that fails the check.
std::optional<u64> find_movie_scene(u64 ui_manager, u32 movie_id);

} // namespace ormel
