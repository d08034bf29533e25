// The crew roster's operations on single members: bail, cutting a soldier loose, a
// manager's next order, and the copies of a job's crew. The player's operations borrow
// the state themselves, save what they changed and show their outcome once the borrow
// is released: the menu and the phone call them as they are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/manager.h"
#include "vellmark/state/soldier.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Copies of the soldiers whose id is in `ids`, in roster order.
std::vector<Soldier> collect_crew_by_ids(std::span<const Soldier> roster, std::span<const u32> ids);

// The manager's next order: the cycle 0, 1 .. 5, 0 from its role, taking 0 at once, a job
// role while the other managers hold fewer than `job_slots` of them, Recruiter while
// they hold fewer than `recruiter_slots`; 0 when nothing can be taken.
u8 next_manager_role(std::span<const Manager> managers, usize index, u32 job_slots, u32 recruiter_slots);

// The bail asked for a jailed soldier: halved while the family fund is on.
u32 bail_due(u32 bail_cost, bool fund_on);

// Pays a jailed soldier's bail from the boss's wallet cash alone, all or nothing (a bail
// above what the wallet gives per take is taken in parts). NotInGame without the boss;
// no soldier with the id is a quiet success; a refusal is one notification.
Status pay_bail(const CallCtx& ctx, ModStateCell& state, u32 soldier_id);

// Only an Available or a jailed soldier can go; otherwise one notification says why.
Status cut_soldier_loose(const CallCtx& ctx, ModStateCell& state, u32 soldier_id);

} // namespace ormel
