// The led job's squad among the followers: handed to the job when the boss arrives, let go
// when their job no longer waits for him.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/jobs/finished_job.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The followers' step of the mod tick; the pruning and the relationships are in followers.h,
// the followers' orders in follower_upkeep.h.
// Releases the led-job squad followers whose job is over (every job when none).
std::vector<Follower> prune_led_job_squads(const CallCtx& ctx, ModState& state, const ActiveOp* job);

} // namespace ormel
