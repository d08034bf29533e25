/*
 * Selects soldiers from the roster, steps a manager through the roles open to it, and frees or
 * removes one soldier. The two operations that change state follow one path: borrow the cell, find
 * the soldier by id, test its status, change it, log and save under the same borrow, then show the
 * text after the scope closes. The selection, role and bail calculations work on their arguments
 * alone.
 */
#include "vellmark/crew/roster.h"

#include <algorithm>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

std::vector<Soldier> collect_crew_by_ids(std::span<const Soldier> roster, std::span<const u32> ids) {
    std::vector<Soldier> out;
    // Walking the roster rather than the ids means an id listed twice still gives one copy, and an
    // id with no soldier is skipped.
    for (const Soldier& s : roster)
        if (std::find(ids.begin(), ids.end(), s.id) != ids.end())
            out.push_back(s);
    return out;
}

u8 next_manager_role(std::span<const Manager> managers, usize index, u32 job_slots, u32 recruiter_slots) {
    u32 job_managers = 0, recruiters = 0;
    for (usize i = 0; i < managers.size(); ++i) {
        // The manager being changed gives up its present role, so it must not count against the
        // slots it may move to.
        if (i == index)
            continue;
        if (manager_role::runs_jobs(managers[i].role))
            ++job_managers;
        else if (managers[i].role == manager_role::kRecruiter)
            ++recruiters;
    }
    // An index past the end, or a stored role above Recruiter, starts the cycle from 0.
    u8 role = index < managers.size() && managers[index].role <= manager_role::kRecruiter ? managers[index].role : 0;
    // Six steps are enough to come back to 0 from any start. From role 4 with no recruiter slot,
    // step one refuses 5 and step two returns 0.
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

// The shift rounds down, so an odd cost favours the payer: 1001 becomes 500.
u32 bail_due(u32 bail_cost, bool fund_on) { return fund_on ? bail_cost >> 1 : bail_cost; }

namespace {

constexpr u32 kBailSubtitleMs = 4000;

// The pointer goes into the roster vector, so it holds only under the caller's borrow and until
// soldiers are added or erased.
Soldier* soldier_with_id(ModState& state, u32 id) {
    auto it = std::find_if(state.soldiers.begin(), state.soldiers.end(), [&](const Soldier& s) { return s.id == id; });
    return it == state.soldiers.end() ? nullptr : &*it;
}

} // namespace

Status pay_bail(const CallCtx& ctx, ModStateCell& cell, u32 soldier_id) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    Notices notices;
    {
        auto s = cell.borrow();
        Soldier* soldier = soldier_with_id(*s, soldier_id);
        if (!soldier)
            return {};
        const bool jailed = soldier->status.is(SoldierStatus::Kind::Imprisoned);
        const u32 bail = bail_due(soldier->status.bail_cost, s->fund_on);
        const Result<u32> held = jailed ? item_count(*boss, game_build::kItemCash) : Result<u32>(0u);
        // A wallet that cannot be read counts as empty, which refuses any bail above zero.
        const u32 wallet = held.is_ok() ? held.value() : 0;
        if (!jailed) {
            notices.notify(format("{} is not in jail.", soldier->name));
        } else if (wallet < bail) {
            // The bail texts print the plain number after "$".
            notices.notify(format("Need ${} cash to bail out {} (you have ${}).", bail, soldier->name, wallet));
        } else if (!take_from_wallet(*boss, bail, s->safe)) {
            notices.notify("Could not take the bail money from your wallet.");
        } else {
            soldier->status = SoldierStatus::available();
            const std::string name = soldier->name;
            ops_log_push(*s, format("[BAIL] Bailed out {} for ${}", name, bail));
            save_mod_state(ctx, *s);
            notices.subtitle(format("Paid ${} bail. {} is back on the street.", bail, name), kBailSubtitleMs);
        }
    }
    show_notices(notices);
    return {};
}

Status cut_soldier_loose(const CallCtx& ctx, ModStateCell& cell, u32 soldier_id) {
    std::string text;
    {
        auto s = cell.borrow();
        Soldier* soldier = soldier_with_id(*s, soldier_id);
        if (!soldier)
            return {};
        switch (soldier->status.kind) {
        case SoldierStatus::Kind::OnMission: text = "They are out on a job. Wait until they return."; break;
        case SoldierStatus::Kind::StreetBackup: text = "Send them home first."; break;
        case SoldierStatus::Kind::Available:
        case SoldierStatus::Kind::Imprisoned: {
            // Copied before the erase, which shifts the vector and leaves `soldier` no longer
            // pointing at this member.
            const std::string name = soldier->name;
            std::erase_if(s->soldiers, [&](const Soldier& x) { return x.id == soldier_id; });
            // Cleared whoever was selected, so the removed soldier cannot stay selected.
            s->selected_soldier.reset();
            ops_log_push(*s, format("[ROSTER] Cut {} loose", name));
            save_mod_state(ctx, *s);
            text = format("{} is no longer in your crew.", name);
            break;
        }
        }
    }
    (void)show_notification(text);
    return {};
}

} // namespace ormel
