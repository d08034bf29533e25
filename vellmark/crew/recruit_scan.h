// Recruiting in the game: the scan of the civilians near the boss, the recruit of one
// prospect with the ped's look, following and first line, and the game reads both need
// (the partner's ped and a ped's outfit). The draws and rules are recruiting's
// pure code; scan_for_recruits and recruit_prospect are declared with the crew services.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/soldier.h"

namespace ormel {

// The other playable character's ped: none when the game's query fails or answers 0.
std::optional<Handle> query_partner_ped(ModCell& context);

// The ped's clothes as a look, sorted by component and value; empty when they can't be read.
std::vector<LookPair> read_outfit_pairs(const Ped& ped);

} // namespace ormel
