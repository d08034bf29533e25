#include "vellmark/crew/roster.h"

#include <algorithm>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/entities/player.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

std::vector<Soldier> collect_crew_by_ids(std::span<const Soldier> roster, std::span<const u32> ids) {
    std::vector<Soldier> out;
    for (const Soldier& s : roster)
        if (std::find(ids.begin(), ids.end(), s.id) != ids.end())
            out.push_back(s);
    return out;
}

u8 next_manager_role(std::span<const Manager> managers, usize index, u32 job_slots, u32 recruiter_slots) {
    u32 job_managers = 0, recruiters = 0;
    for (usize i = 0; i < managers.size(); ++i) {
        if (i == index)
            continue;
        if (manager_role::runs_jobs(managers[i].role))
            ++job_managers;
        else if (managers[i].role == manager_role::kRecruiter)
            ++recruiters;
    }
    u8 role = index < managers.size() && managers[index].role <= manager_role::kRecruiter ? managers[index].role : 0;
    for (int step = 0; step < 6; ++step) {
        role = role == manager_role::kRecruiter ? manager_role::kNone : static_cast<u8>(role + 1);
        if (role == manager_role::kNone)
            return role;
        if (manager_role::runs_jobs(role) && job_managers < job_slots)
            return role;
        if (role == manager_role::kRecruiter && recruiters < recruiter_slots)
            return role;
    }
    return manager_role::kNone;
}

u32 bail_due(u32 bail_cost, bool fund_on) { return fund_on ? bail_cost >> 1 : bail_cost; }

Result<BailOutcome> pay_bail(ModState& state, u32 soldier_id) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    BailOutcome out;
    auto it = std::find_if(state.soldiers.begin(), state.soldiers.end(),
                           [&](const Soldier& s) { return s.id == soldier_id; });
    if (it == state.soldiers.end())
        return out;
    if (!it->status.is(SoldierStatus::Kind::Imprisoned)) {
        out.notification = format("{} is not in jail.", it->name);
        return out;
    }
    const u32 bail = bail_due(it->status.bail_cost, state.fund_on);
    const Result<u32> held = item_count(*boss, game_build::kItemCash);
    const u32 wallet = held.is_ok() ? held.value() : 0;
    // The bail texts print the plain number after "$".
    if (wallet < bail) {
        out.notification = format("Need ${} cash to bail out {} (you have ${}).", bail, it->name, wallet);
        return out;
    }
    if (!take_from_wallet(*boss, bail, state.safe)) {
        out.notification = "Could not take the bail money from your wallet.";
        return out;
    }
    it->status = SoldierStatus::available();
    out.paid = true;
    out.subtitle = format("Paid ${} bail. {} is back on the street.", bail, it->name);
    ops_log_push(state, format("[BAIL] Bailed out {} for ${}", it->name, bail));
    return out;
}

CutLooseOutcome cut_soldier_loose(ModState& state, u32 soldier_id) {
    CutLooseOutcome out;
    auto it = std::find_if(state.soldiers.begin(), state.soldiers.end(),
                           [&](const Soldier& s) { return s.id == soldier_id; });
    if (it == state.soldiers.end())
        return out;
    switch (it->status.kind) {
    case SoldierStatus::Kind::OnMission: out.notification = "They are out on a job. Wait until they return."; return out;
    case SoldierStatus::Kind::StreetBackup: out.notification = "Send them home first."; return out;
    case SoldierStatus::Kind::Available:
    case SoldierStatus::Kind::Imprisoned: break;
    }
    const std::string name = it->name;
    state.soldiers.erase(it);
    state.selected_soldier.reset();
    ops_log_push(state, format("[ROSTER] Cut {} loose", name));
    out.removed = true;
    out.notification = format("{} is no longer in your crew.", name);
    return out;
}

} // namespace ormel
