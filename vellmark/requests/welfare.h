// The boss's care for his crew: the party once a game day, the funeral of the oldest fallen
// veteran, the family fund, and a crew line near the boss.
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

struct ModState;

// Party, funerals and the family fund; each borrows the state itself and shows its own texts.
Status throw_crew_party(const CallCtx& ctx, ModStateCell& state);
Status hold_funeral(const CallCtx& ctx, ModStateCell& state, u64 tier);
Status toggle_family_fund(const CallCtx& ctx, ModStateCell& state);

// 100,000 and 5,000 a soldier.
u32 party_cost(usize crew);
// A month of the family fund: 25,000 and 4,000 a soldier; a quarter is paid a week.
u32 family_fund_monthly(usize crew);
// The first follower alive within 25 m of the boss says one of the three lines; false
// when nobody could.
bool crew_line_nearby(ModCell& context, u64 now, ModState& state, std::span<const std::string_view> lines);

} // namespace ormel
