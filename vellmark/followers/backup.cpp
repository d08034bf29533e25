/*
 * Brings Available soldiers to the boss as followers. A try prunes dead followers, picks soldiers
 * up to the limit, requests their models, and spawns only when none is still loading; each new ped
 * is then handed to the follower code, which gives it a slot and its first orders. When models are
 * still streaming, the call schedules a timer task that repeats the whole try until it gets
 * another answer or its window runs out. Each try borrows the mod state afresh, so nothing found
 * in one try is carried to the next.
 */
#include "vellmark/followers/backup.h"

#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/spawning/retry.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/schedule.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_model_pick.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/follower_upkeep.h"
#include "vellmark/followers/followers.h"
#include "vellmark/crew/ground.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/notices.h"

namespace ormel {

namespace {

constexpr u64 kRetryFirstMs = 250;
constexpr u64 kRetryWindowDefaultMs = 8000;
constexpr u32 kBackupSubtitleMs = 4000;

// Counts backup followers only; followers of another kind take nothing from the backup limit.
u64 backup_count(const ModState& s) {
    u64 n = 0;
    for (const Follower& f : s.followers)
        n += f.kind == follower_kind::kBackup ? 1 : 0;
    return n;
}

// With no `only`, every Available soldier qualifies; with one, that soldier must still be
// Available.
bool may_come(const Soldier& s, std::optional<u32> only) {
    return s.status.is(SoldierStatus::Kind::Available) && (!only || s.id == *only);
}

// The requests made for soldiers' own models while waiting, when the wait is given up.
void give_back_waited_models(const CallCtx& ctx, const ModState& s, std::optional<u32> only) {
    for (const Soldier& soldier : s.soldiers)
        if (may_come(soldier, only) && soldier.model != 0 && !is_refused_model(soldier.model))
            release_model(ctx.context, soldier.model);
}

// Timer callback that repeats the try. It keeps its own SharedModState, because it runs after the
// call that scheduled it has returned.
struct BackupRetryTask {
    SharedModState state;
    std::optional<u32> soldier;
    u64 window_ms = 0;
    // Time of the first timer run, not of the player's call: the window is measured from here.
    u64 first_ms = 0;
    bool started = false;

    TimerAnswer operator()(const CallCtx& ctx, u64 now) {
        if (!started) {
            started = true;
            first_ms = now;
        }
        const Status result = spawn_backup_soldiers(CallCtx{ctx.context, now}, state.cell(), soldier);
        // Asking for the next millisecond makes the timer due again as soon as time has moved on.
        if (retry_verdict(result, now, first_ms, window_ms) == RetryVerdict::TryAgain)
            return TimerAnswer::at(now + 1);
        // The last try ended with models still loading, so the requests are given back. The try's
        // own borrow has already ended, which allows this new one.
        if (result.is_error() && result.error().kind() == ErrorKind::ModelStreaming)
            give_back_waited_models(ctx, *state.cell().borrow(), soldier);
        return TimerAnswer::stop();
    }
};

// Everything of one try under the state's borrow; the notices are shown after it.
Status spawn_under_borrow(const CallCtx& ctx, ModState& s, std::optional<u32> only, Notices& notices) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    Result<Vec3> at = ped_position(*boss);
    if (at.is_error())
        return at.error();
    const Vec3 boss_at = at.value();
    Result<float> heading_read = ped_heading(*boss);
    // An unreadable heading only affects which way the peds face, so it does not stop the call.
    const float heading = heading_read.is_ok() ? heading_read.value() : 0.0f;

    // Pruning comes before the count, so that dead or vanished followers do not use up places
    // under the limit.
    prune_followers(ctx, s, notices);
    const u64 limit = s.max_backup;
    const u64 before = backup_count(s);
    if (before >= limit) {
        notices.notify(format("Your backup is already at the limit ({}/{}).", limit, limit));
        return {};
    }
    std::vector<usize> picked;
    // The subtraction cannot wrap, since `before` is below `limit` here. With a limit of 3 and 1
    // follower present, at most 2 soldiers are picked.
    for (usize i = 0; i < s.soldiers.size() && picked.size() < limit - before; ++i) {
        const Soldier& soldier = s.soldiers[i];
        if (may_come(soldier, only))
            picked.push_back(i);
    }
    if (picked.empty()) {
        if (only)
            notices.notify("That soldier is not Available right now.");
        else
            notices.notify(format("No Available soldiers to call. Recruit crew first ({} near NPCs).", s.key_texts[0]));
        return {};
    }
    bool streaming = false;
    for (usize i : picked) {
        const u64 model = s.soldiers[i].model;
        // These soldiers have no usable model of their own to wait for; pick_crew_model settles
        // theirs at spawn time.
        if (model == 0 || is_refused_model(model))
            continue;
        Result<bool> loaded = request_model(ctx.context, ctx.now, model);
        // The loop does not stop at the first model still loading, so one pass requests them all.
        // A failed request counts as still loading, and the error test comes first so that value()
        // is not read on an error.
        streaming = streaming || loaded.is_error() || !loaded.value();
    }
    if (streaming)
        return Error::model_streaming();

    // Ids, not indexes: a follower summoned changes no roster order, but stay safe.
    std::vector<u32> ids;
    for (usize i : picked)
        ids.push_back(s.soldiers[i].id);
    u64 spawned = 0;
    u64 joined = 0;
    for (u64 k = 0; k < ids.size(); ++k) {
        const Soldier* soldier = nullptr;
        for (const Soldier& candidate : s.soldiers)
            if (candidate.id == ids[k])
                soldier = &candidate;
        if (!soldier)
            continue;
        // The place depends on the position in the list, not on successes: a failed spawn leaves
        // its spot empty instead of moving the others.
        const SpawnOffset offset = backup_spawn_offset(k, before);
        const float x = boss_at.x + offset.x;
        const float y = boss_at.y + offset.y;
        const Vec3 where{x, y, ground_z_at(x, y, boss_at.z)};
        const u64 model = pick_crew_model(ctx, soldier->model, soldier->id);
        log_fmt("vellmark: backup {} as model {:x}", soldier->id, model);
        Result<Ped> ped = spawn_ped(ctx.context, ctx.now, model, where, heading);
        if (ped.is_error()) {
            // While nobody has been spawned the whole try can be repeated. After the first ped, a
            // streaming error costs only this soldier, and the rest of the call goes on.
            if (ped.error().kind() == ErrorKind::ModelStreaming && spawned == 0)
                return ped.error();
            log_fmt("vellmark: backup spawn failed: {}", ped.error());
            release_model(ctx.context, model);
            continue;
        }
        release_model(ctx.context, model);
        ++spawned;
        if (summon_follower(ctx, s, ped.value(), ids[k]))
            ++joined;
        else
            (void)remove_entity(ped.value()); // placed for nothing: it does not stay
    }
    if (joined == 0) {
        notices.notify("Could not call backup right now. Try again on open ground.");
        return {};
    }
    // Run at once so the newcomers are handled in this call and do not wait for the next regular
    // update.
    update_followers(ctx, s, ctx.now, notices);
    const u64 with_boss = backup_count(s);
    ops_log_push(s, format("[BACKUP] {} soldier(s) with the boss", with_boss));
    save_mod_state(ctx, s);
    notices.subtitle(format("Vellmark: {} soldier(s) with you.", with_boss), kBackupSubtitleMs);
    return {};
}

} // namespace

SpawnOffset backup_spawn_offset(u64 k, u64 backup_before) {
    constexpr SpawnOffset kOffsets[3] = {{2.2f, -2.0f}, {-2.2f, -2.0f}, {0.0f, -3.4f}};
    // World axes, not turned with the boss. With 1 follower already there, k = 0 takes entry 1,
    // (-2.2, -2.0), and k = 2 wraps to entry 0.
    return kOffsets[(k + backup_before) % 3];
}

Status spawn_backup_soldiers(const CallCtx& ctx, ModStateCell& state, std::optional<u32> soldier) {
    Notices notices;
    Status result;
    {
        auto s = state.borrow();
        result = spawn_under_borrow(ctx, *s, soldier, notices);
    }
    // Shown even when the try failed, because pruning may have reported deaths before the error.
    show_notices(notices);
    return result;
}

Status call_backup_with_retry(const CallCtx& ctx, const SharedModState& state, BackupTarget target) {
    const Status first = spawn_backup_soldiers(ctx, state.cell(), target.soldier);
    // Only streaming is worth waiting for; success and other errors go straight back to the
    // caller.
    if (first.is_ok() || first.error().kind() != ErrorKind::ModelStreaming)
        return first;
    auto c = ctx.context.borrow();
    // A model_wait_ms of 0 selects the default window.
    const u64 window = c->model_wait_ms ? c->model_wait_ms : kRetryWindowDefaultMs;
    schedule_timer(c->schedule, ctx.now + kRetryFirstMs, TimerTask(BackupRetryTask{state, target.soldier, window}));
    // Success here means the retry is scheduled, not that anyone has arrived.
    return {};
}

} // namespace ormel
