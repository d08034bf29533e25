// The model a crew ped is spawned with: the soldier's own when the mod may use it, else
// the first of the crew models that streams.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/context.h"

namespace ormel {

// The wanted model (requested, whatever the game answers) unless it is 0 or refused;
// else the crew models from entry `start` on: the first loaded, else the first still
// streaming in, else entry `start` when every request failed. The caller gives the
// answer's request back once it has spawned.
u64 pick_crew_model(const CallCtx& ctx, u64 wanted, u64 start);

} // namespace ormel
