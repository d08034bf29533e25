// The led job's squad among the followers: handed to the job when the boss arrives, let
// go when their job no longer waits for him.
#include "vellmark/followers/led_squad.h"

#include <vector>

#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/tasks/tasks.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"

namespace ormel {

namespace {

// The first crew id stands beside the start minute so that led jobs begun in the same minute can
// still be told apart; an empty crew gives 0 instead of reading the front of an empty vector.
LedJobRef ref_of(const ActiveOp& op) { return {op.start_min, op.crew.empty() ? 0u : op.crew.front()}; }

} // namespace

std::vector<Follower> prune_led_job_squads(const CallCtx& ctx, ModState& s, const ActiveOp* job) {
    std::vector<LedJobRef> waiting;
    for (const ActiveOp& op : s.active_ops)
        if (op.led)
            waiting.push_back(ref_of(op));
    const LedJobRef given = job ? ref_of(*job) : LedJobRef{};
    std::vector<Follower> handed;
    usize kept = 0;
    for (usize i = 0; i < s.followers.size(); ++i) {
        Follower& f = s.followers[i];
        const LedJobRef mine = f.led_job.value_or(LedJobRef{});
        bool stays = f.kind != follower_kind::kLedJobSquad;
        // Tested before the waiting list, so the given job takes its squad even while it is still
        // listed there. These followers go to the caller with ped and marker untouched.
        if (!stays && job && mine == given) {
            handed.push_back(f);
            continue;
        }
        for (const LedJobRef& w : waiting)
            stays = stays || w == mine;
        if (stays) {
            // Compacts in place: kept never passes i, so only entries already read are
            // overwritten. If the middle one of three leaves, the third moves to index 1 and the
            // resize keeps two.
            if (kept != i)
                s.followers[kept] = f;
            ++kept;
            continue;
        }
        if (f.marker)
            (void)remove_blip(ctx.context, *f.marker);
        if (const std::optional<Ped> ped = ped_from_handle(f.ped)) {
            (void)release_ped_orders(ctx.context, *ped);
            Result<std::optional<Vehicle>> in = ped_vehicle(*ped);
            // Only a living ped on foot is sent wandering; a failed vehicle read counts as on
            // foot.
            if ((in.is_error() || !in.value()) && entity_alive(*ped)) {
                (void)cancel_ped_tasks(*ped);
                (void)task_wander(*ped);
            }
        }
        log_fmt("vellmark: led job squad member {} leaves the boss (job over)", f.soldier_id);
    }
    s.followers.resize(kept);
    return handed;
}

} // namespace ormel
