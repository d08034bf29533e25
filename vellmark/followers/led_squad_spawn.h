// The led job's squad spawned around the boss to ride with him to the target.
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

// The led job's squad spawned around the boss to ride with him, waiting for its models in
// retries 250 ms apart (20 at most, then whoever's model is there). Borrows the state itself.
void spawn_led_job_squad(const CallCtx& ctx, const SharedModState& state, u64 op_start_min, u32 first_crew_id,
                         std::vector<u32> squad, u32 attempt);

} // namespace ormel
