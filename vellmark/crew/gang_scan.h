// Gang members near a point: peds of the gang types, and of the relationship groups
// learned from them on the way; and the hangouts noted where gangs were seen.
#pragma once

#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ModState;


// Nearest first; the boss, the partner, the boss's followers, the led job's crew and the
// called vehicles' drivers are never gang members.
std::vector<Ped> scan_gang_members(const CallCtx& ctx, ModState& state, const Vec3& centre, float radius);

// False when a noted hangout lies within 120 m; the oldest goes when 48 are noted.
bool note_gang_hangout(ModState& state, float x, float y);

} // namespace ormel
