// What the followers do from one run to the next: walk in formation, wait by a boss
// standing still, fight back for him, take the free seats of his vehicle and get out
// after him. One run looks at every follower once and gives each at most one order.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

void update_followers(const CallCtx& ctx, ModState& state, u64 now, Notices& notices);

} // namespace ormel
