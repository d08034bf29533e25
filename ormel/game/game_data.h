// Reads of the game's data at fixed offsets, safe before the host gave a base.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine.h"

namespace ormel {

// The u64 the game keeps at `offset`; 0 while there is no game image, or when the
// base puts the slot outside the game's address range.
inline u64 game_data_u64(u64 offset) {
    const u64 base = game_image_base();
    if (!game_address_ok(base) || !game_address_ok(base + offset))
        return 0;
    return game_read<u64>(base + offset);
}

// The game object whose pointer sits at `offset`, when it passes the address check.
inline u64 game_object_at(u64 offset) {
    const u64 object = game_data_u64(offset);
    return game_address_ok(object) ? object : 0;
}

} // namespace ormel
