/*
 * Keeps the list of followers in step with the roster and with the peds in the world. Summoning
 * prepares a ped, gives it a marker and a formation slot, and marks its soldier as street backup;
 * sending home undoes this, and pruning handles followers who died or disappeared. Followers hold
 * a ped handle and a soldier id, not pointers, so each use looks both up again and must accept
 * that either is gone. The remaining functions repair group membership and redraw markers. All of
 * them work on a state that the caller has already borrowed.
 */
#include "vellmark/followers/followers.h"

#include <string>
#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/inventory/weapons.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/mod/persistence.h"

namespace ormel {

namespace {

constexpr u64 kBackupSlots = 3;
constexpr u32 kFollowerRounds = 300;
constexpr i64 kMoraleLossPerKilled = 6;

// Roster ids are searched afresh on each use; the pointer is good only until the roster vector
// changes.
Soldier* soldier_with_id(ModState& s, u32 id) {
    for (Soldier& soldier : s.soldiers)
        if (soldier.id == id)
            return &soldier;
    return nullptr;
}

void drop_marker(const CallCtx& ctx, Follower& f) {
    if (f.marker)
        (void)remove_blip(ctx.context, *f.marker);
    f.marker.reset();
}

bool listed(const std::vector<u32>& ids, u32 id) {
    for (u32 i : ids)
        if (i == id)
            return true;
    return false;
}

} // namespace

FormationOffset follower_offset(u64 slot) {
    constexpr FormationOffset kBackup[kBackupSlots] = {{1.6f, -2.6f}, {-1.6f, -2.6f}, {0.0f, -4.2f}};
    // Slots 0 to 2 are the places nearest the boss; later slots fill rows of three behind them.
    if (slot < kBackupSlots)
        return kBackup[slot];
    constexpr float kRowX[3] = {-2.4f, 2.4f, 0.0f};
    const u64 n = slot - kBackupSlots;
    // A squad slot is at most 63; the row is bounded anyway so that the float stays small.
    const u64 row = n / 3 < 1000 ? n / 3 : 1000;
    // Slot 3 gives (-2.4, -6.0) and slot 6, the first of the next row, gives (-2.4, -8.2).
    return {kRowX[n % 3], -6.0f - 2.2f * static_cast<float>(row)};
}

bool summon_follower(const CallCtx& ctx, ModState& s, const Ped& ped, u32 soldier_id) {
    const Soldier* soldier = soldier_with_id(s, soldier_id);
    if (!soldier)
        return false;
    // The handle is read before the ped is touched, so a failure leaves it without orders, marker
    // or follower entry, and the caller can still remove it.
    Result<Handle> handle = script_handle(ped);
    if (handle.is_error())
        return false;
    (void)cancel_ped_tasks(ped);
    (void)join_player_group(ctx.context, ped);
    (void)set_ped_combat_ready(ctx.context, ped);
    (void)hold_ped_to_orders(ctx.context, ped);
    // 40 plus 4 per point of cmb, capped at 100: 10 gives 80, and from 15 upward it stays at 100.
    const u32 accuracy = 4u * soldier->cmb + 40u;
    (void)set_ped_accuracy(ped, accuracy < 100 ? accuracy : 100);
    if (std::optional<u32> weapon = crew_weapon_for_tier(soldier->cmb, s.upgrades[0]))
        (void)give_weapon(ctx.context, ctx.now, ped, *weapon, kFollowerRounds);
    const std::optional<u32> marker = add_crew_marker(ctx.context, s.crew_markers, s.colour, ped, soldier->name);
    u64 slot = 0;
    // Takes the lowest slot nobody holds, so a gap left by a lost follower is filled first: with 0
    // and 2 held, the newcomer gets 1. If all three are held, slot 0 is shared.
    for (u64 candidate = 0; candidate < kBackupSlots; ++candidate) {
        bool held = false;
        for (const Follower& f : s.followers)
            held = held || f.slot == candidate;
        if (!held) {
            slot = candidate;
            break;
        }
    }
    Follower f;
    f.kind = follower_kind::kBackup;
    f.marker = marker;
    f.ped = handle.value();
    f.slot = slot;
    f.soldier_id = soldier_id;
    s.followers.push_back(f);
    // Set last, once the follower is in the list, so a failed summon leaves the soldier Available.
    soldier_with_id(s, soldier_id)->status = SoldierStatus::street_backup();
    return true;
}

// Followers who stay are moved forward over those who go, keeping their order, and the list is cut
// to length at the end. Saving is left to the caller.
u64 send_followers_home(const CallCtx& ctx, ModState& s, std::optional<u32> soldier, bool despawn) {
    u64 sent = 0;
    usize kept = 0;
    for (usize i = 0; i < s.followers.size(); ++i) {
        Follower& f = s.followers[i];
        // Without `despawn` only backup goes home; with it, followers of every kind do. A given
        // soldier id narrows either case to that one.
        const bool goes = (despawn || f.kind == follower_kind::kBackup) && (!soldier || f.soldier_id == *soldier);
        if (!goes) {
            if (kept != i)
                s.followers[kept] = f;
            ++kept;
            continue;
        }
        ++sent;
        drop_marker(ctx, f);
        if (std::optional<Ped> ped = ped_from_handle(f.ped)) {
            // A ped the game will not delete is let go to it instead, as sending home does.
            const bool removed = despawn && remove_entity(*ped).is_ok();
            if (!removed && entity_alive(*ped)) {
                (void)release_ped_orders(ctx.context, *ped);
                (void)cancel_ped_tasks(*ped);
                (void)task_wander(*ped);
            }
        }
        // Only street backup turns Available again; a soldier with any other status keeps it.
        if (Soldier* home = soldier_with_id(s, f.soldier_id); home && home->status.is(SoldierStatus::Kind::StreetBackup))
            home->status = SoldierStatus::available();
    }
    s.followers.resize(kept);
    return sent;
}

// Separates two ways of losing a follower. A ped that is still there but dead costs the soldier
// his place in the roster; one whose handle no longer resolves is merely gone, and a backup
// soldier becomes Available again.
void prune_followers(const CallCtx& ctx, ModState& s, Notices& notices) {
    std::vector<u32> gone;
    std::vector<u32> killed;
    usize kept = 0;
    for (usize i = 0; i < s.followers.size(); ++i) {
        Follower& f = s.followers[i];
        const std::optional<Ped> ped = ped_from_handle(f.ped);
        if (ped && entity_alive(*ped)) {
            if (kept != i)
                s.followers[kept] = f;
            ++kept;
            continue;
        }
        if (ped)
            killed.push_back(f.soldier_id);
        else if (f.kind == follower_kind::kBackup)
            gone.push_back(f.soldier_id);
        // The marker is removed now because the entry holding its id is about to be overwritten or
        // cut off.
        drop_marker(ctx, f);
    }
    s.followers.resize(kept);
    for (Soldier& soldier : s.soldiers)
        if (listed(gone, soldier.id))
            soldier.status = SoldierStatus::available();

    // What the memorial and the notice need, copied out before the soldier's roster entry is
    // overwritten.
    struct Fallen {
        std::string name;
        bool elite;
        u32 jobs;
    };
    std::vector<Fallen> removed;
    if (!killed.empty()) {
        usize left = 0;
        for (usize i = 0; i < s.soldiers.size(); ++i) {
            Soldier& soldier = s.soldiers[i];
            // A killed follower with no roster entry adds nothing here, so he brings neither a
            // notice nor a morale loss.
            if (listed(killed, soldier.id)) {
                removed.push_back({soldier.name, soldier.elite, soldier.jobs});
                continue;
            }
            if (left != i)
                s.soldiers[left] = static_cast<Soldier&&>(soldier);
            ++left;
        }
        s.soldiers.resize(left);
    }
    // Also with nobody removed: the once-a-second pruning keeps morale at its floor.
    s.morale = apply_morale(s.morale, -kMoraleLossPerKilled * static_cast<i64>(removed.size()), s.fund_on);
    // Soldiers who merely became Available again do not cause a save here.
    if (removed.empty())
        return;
    std::string names;
    for (const Fallen& f : removed) {
        add_fallen_veteran(s, f.name, f.elite, f.jobs);
        ops_log_push(s, format("[KIA] {} died in the street", f.name));
        if (!names.empty())
            names += ", ";
        names += f.name;
    }
    notices.notify(format("Vellmark: {} killed in action.", names));
    save_mod_state(ctx, s);
}

// Covers followers, the crew of a job the boss leads, and the drivers of called vehicles, since
// each group is kept in its own list.
void fix_crew_relationships(const CallCtx& ctx, ModState& s) {
    std::vector<Handle> crew;
    for (const Follower& f : s.followers)
        crew.push_back(f.ped);
    if (s.led_job)
        for (const CrewPed& c : s.led_job->crew)
            crew.push_back(c.ped);
    for (const CalledVehicle& v : s.vehicles)
        if (v.driver)
            crew.push_back(*v.driver);
    if (crew.empty())
        return;
    // May be empty: group membership is still repaired then, and only the combat check is skipped.
    const std::optional<Ped> boss = player_ped();
    for (const Handle& h : crew) {
        const std::optional<Ped> ped = ped_from_handle(h);
        if (!ped)
            continue;
        const GroupAnswer group = ped_relationship_group(ctx.context, *ped);
        // A ped whose group cannot be read is left as it is, not moved on a guess.
        if (group.found && group.group != game_build::kPlayerGroup) {
            log_fmt("vellmark: crew ped was in group {:x}: back to the player's", group.group);
            (void)join_player_group(ctx.context, *ped);
        }
        // Checked separately from the group, because a ped already in the player's group can still
        // be fighting him. Its tasks are cancelled first, then it joins again.
        if (boss && ped_in_combat_with(ctx.context, *ped, *boss)) {
            log_fmt("vellmark: crew ped {:x} turned on the boss: stood down", h.words[0]);
            (void)cancel_ped_tasks(*ped);
            (void)join_player_group(ctx.context, *ped);
        }
    }
}

void refresh_follower_blips(const CallCtx& ctx, ModState& s) {
    for (Follower& f : s.followers) {
        // The old marker goes before the ped is looked up, so a follower whose ped has vanished
        // does not keep one.
        drop_marker(ctx, f);
        const std::optional<Ped> ped = ped_from_handle(f.ped);
        if (!ped)
            continue;
        const Soldier* soldier = soldier_with_id(s, f.soldier_id);
        f.marker = add_crew_marker(ctx.context, s.crew_markers, s.colour, *ped, soldier ? soldier->name : "Crew");
    }
    const u32 colour = gang_blip_colour(s.colour);
    // These blips are recoloured in place, while follower markers are removed and made again with
    // the new colour.
    for (u32 blip : s.crew_blips)
        (void)set_blip_colour(blip, colour);
}

} // namespace ormel
