// The crew roster's operations on single members: bail, cutting a soldier loose, a
// manager's next order, and the copies of a job's crew. Each answers what the player is
// to see; the caller shows it and saves.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "vellmark/state/manager.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

// Copies of the soldiers whose id is in `ids`, in roster order.
std::vector<Soldier> collect_crew_by_ids(std::span<const Soldier> roster, std::span<const u32> ids);

// The manager's next order: the cycle 0, 1 .. 5, 0 from its role, taking 0 at once, a job
// role while the other managers hold fewer than `job_slots` of them, Recruiter while
// they hold fewer than `recruiter_slots`; 0 when nothing can be taken.
u8 next_manager_role(std::span<const Manager> managers, usize index, u32 job_slots, u32 recruiter_slots);

// The bail asked for a jailed soldier: halved while the family fund is on.
u32 bail_due(u32 bail_cost, bool fund_on);

struct BailOutcome {
    bool paid = false;
    std::string notification; // a refusal
    std::string subtitle;     // paid: for 4000 ms
};

// Pays a jailed soldier's bail from the boss's wallet cash alone, all or nothing (a bail
// above what the wallet gives per take is taken in parts). NotInGame without the boss;
// no soldier with the id is a quiet success. Paid: the soldier is Available, the Ops Log
// has its line; the caller saves.
Result<BailOutcome> pay_bail(ModState& state, u32 soldier_id);

struct CutLooseOutcome {
    bool removed = false;
    std::string notification; // empty when there was no such soldier
};

// Only an Available or a jailed soldier can go; the caller saves when one was removed.
CutLooseOutcome cut_soldier_loose(ModState& state, u32 soldier_id);

} // namespace ormel
