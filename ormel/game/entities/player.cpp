/*
 * Reads the game's player slot afresh and wraps the pointer as a Ped, once the image base passes
 * its check.
 */
#include "ormel/game/entities/player.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"

namespace ormel {

std::optional<Ped> player_ped() {
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return std::nullopt;
    return Ped::of_object(game_read<u64>(base + game_build::kPlayerPedPointer));
}

} // namespace ormel
