// The crew talk as the mod calls it: a line of a crew ped in the crew's speech style, and
// the finished job told by its manager or its crew near the boss.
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

// A line of a crew ped through the crew's speech style; false when nothing was said.
bool say_crew_line(const CallCtx& ctx, ModState& state, const Handle& ped, std::string_view speaker,
                   std::string_view line, u8 line_class, u8 mode);
// A finished job told by one of its crew (or its manager) near the boss; false when
// nobody said it, so the caller shows the message instead.
bool report_finished_job(const CallCtx& ctx, ModState& state, const ResolvedJob& job);

} // namespace ormel
