/*
 * Takes a due job off the list, rolls it against a copy of its crew, writes the result into the
 * mod state and then records and words it for the player. The caller runs the three public
 * functions in order: take, resolve, then report, with the pay-out between the last two because
 * the report needs the amount that went into the Safe. ResolvedJob carries the names and figures
 * across that gap, so the report still works after killed soldiers have left the roster. Counters
 * and sums use saturating adds, so a very long game stops at the type's limit instead of wrapping.
 */
#include "vellmark/jobs/finished_job.h"

#include <algorithm>

#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/roster.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// A waiting recruit name also counts as content, so a job result added to it does not restart the
// digest's clock.
bool digest_empty(const ModState& state) {
    return state.digest.jobs_paid == 0 && state.digest.jobs_failed == 0 && state.new_recruit_names.empty();
}

// The saturating add comes first, so an extreme stored value cannot overflow before it is brought
// back within the limit on either side.
i32 clamp_alignment(i32 alignment, i32 delta) {
    const i32 a = sat_add(alignment, delta);
    return a < -kAlignmentLimit ? -kAlignmentLimit : a > kAlignmentLimit ? kAlignmentLimit : a;
}

} // namespace

std::optional<ActiveOp> take_finished_job(ModState& state) {
    for (auto it = state.active_ops.begin(); it != state.active_ops.end(); ++it) {
        if (it->end_min > state.game_minutes)
            continue;
        // The job being led on site may pass its end minute while the boss is still there; taking
        // it here would resolve it by a roll as well.
        if (state.led_job && it->start_min == state.led_job->op_start_min && !it->crew.empty() &&
            it->crew.front() == state.led_job->op_first_crew_id)
            continue;
        // The job is moved out before the erase, which invalidates the iterator; returning at once
        // keeps the loop from using it again.
        ActiveOp op = std::move(*it);
        state.active_ops.erase(it);
        return op;
    }
    return std::nullopt;
}

std::optional<ResolvedJob> resolve_job_on_state(ModState& state, const ActiveOp& op, u64 now_ms) {
    // These copies are taken before the roster changes, so the lead is chosen from job counts that
    // don't include this job.
    std::vector<Soldier> crew = collect_crew_by_ids(state.soldiers, op.crew);
    if (crew.empty())
        return std::nullopt;
    ResolvedJob job;
    job.op = op;
    // The seed reads total_ops before the increment below, and the score reads morale before a
    // loss lowers it.
    job.seed = finished_job_seed(state.total_ops, op.start_min, now_ms);
    job.outcome = roll_op_outcome(op.kind, crew, op.lethality, op.fence, op.manager_cut, op.distance_m, job.seed,
                                  job_score(state, false));
    const OpOutcome& out = job.outcome;
    state.alignment = clamp_alignment(state.alignment, out.alignment_delta);
    sat_increment(state.total_ops);

    if (op.manager) {
        auto m = std::find_if(state.managers.begin(), state.managers.end(),
                              [&](const Manager& x) { return x.id == *op.manager; });
        if (m != state.managers.end()) {
            sat_increment(m->jobs);
            // The 120 game minutes run from now, not from the job's end minute, so a job resolved
            // late also frees its manager later.
            m->next_free_min = sat_add<u64>(state.game_minutes, 120);
            // The name is set only if the manager is still listed. Without it the prefix is empty
            // and the paid list leaves the manager out, while show_now still goes by the id in the
            // job.
            job.manager_name = m->name;
        }
    }
    job.prefix = job_report_prefix(job.manager_name);
    job.show_now = !op.manager || state.notify == notify_mode::kEverything;
    job.lead = job_report_lead(crew);

    auto in_job = [&](u32 id) { return std::find(op.crew.begin(), op.crew.end(), id) != op.crew.end(); };
    if (out.success) {
        sat_increment(state.successful_ops);
        state.rep = sat_add(state.rep, out.rep);
        state.total_earned = sat_add<u64>(state.total_earned, out.boss_share);
        for (Soldier& s : state.soldiers)
            if (in_job(s.id)) {
                s.status = SoldierStatus::available();
                sat_increment(s.jobs);
            }
        // Names come from the crew copies and follow the order of the shares, with the manager
        // added last.
        for (const PayoutShare& share : out.shares)
            for (const Soldier& c : crew)
                if (c.id == share.soldier)
                    job.paid.push_back({c.name, share.amount});
        if (job.manager_name)
            job.paid.push_back({*job.manager_name, out.manager_share});
        if (job.show_now)
            job.note = crew_paid_note(out.crew_paid, job.paid, out.boss_share);
        state.talk.last_job = last_job_result::kWon;
        state.talk.last_job_losses = 0;
        job.crew = std::move(crew);
        return job;
    }

    struct Fallen {
        std::string name;
        bool elite;
        u32 jobs;
    };
    std::vector<Fallen> fallen;
    std::vector<u32> killed_ids;
    // A loss gives survivors no extra job. Name, elite flag and job count of the killed are copied
    // here because their roster entries are erased below, outside this loop, as erasing inside it
    // would invalidate the iteration.
    for (Soldier& s : state.soldiers) {
        if (!in_job(s.id))
            continue;
        auto hit = std::find_if(out.casualties.begin(), out.casualties.end(),
                                [&](const Casualty& c) { return c.soldier == s.id; });
        if (hit == out.casualties.end()) {
            s.status = SoldierStatus::available();
        } else if (hit->killed) {
            job.killed.push_back(s.name);
            fallen.push_back({s.name, s.elite, s.jobs});
            killed_ids.push_back(s.id);
        } else {
            s.status = SoldierStatus::imprisoned(hit->bail);
            job.jailed.push_back(jailed_entry(s.name, hit->bail));
        }
    }
    std::erase_if(state.soldiers, [&](const Soldier& s) {
        return std::find(killed_ids.begin(), killed_ids.end(), s.id) != killed_ids.end();
    });
    state.morale = morale_after_failed_squad_job(state.morale, static_cast<u32>(job.jailed.size()),
                                                 static_cast<u32>(job.killed.size()), state.fund_on);
    for (const Fallen& f : fallen)
        add_fallen_veteran(state, f.name, f.elite, f.jobs);
    job.detail = job_failure_detail(job.jailed, job.killed);
    state.talk.last_job = last_job_result::kLost;
    state.talk.last_job_losses = static_cast<u32>(job.killed.size());
    job.crew = std::move(crew);
    return job;
}

std::string finish_job_report(ModState& state, const ResolvedJob& job, const JobPayment& payment, u64 now_ms) {
    const OpOutcome& out = job.outcome;
    // Read before any counter moves: the digest time is stamped by the first entry of a batch and
    // kept by later ones. Checked after the increment, the digest would never look empty.
    const bool was_empty = digest_empty(state);
    if (out.success) {
        // The Ops Log gets its line in both modes; show_now decides only between the digest and a
        // returned message.
        ops_log_push(state, job_success_log_line(job.prefix, job.op.kind, job.op.fence, out.fenced, out.crew_paid,
                                                 out.boss_share, payment.safe, out.rep));
        if (!job.show_now) {
            if (was_empty)
                state.digest_ms = now_ms;
            sat_increment(state.digest.jobs_paid);
            state.digest.paid_to_player = sat_add<u64>(state.digest.paid_to_player, out.boss_share);
            state.digest.put_in_safe = sat_add<u64>(state.digest.put_in_safe, payment.safe);
            return {};
        }
        return job_done_message(job.prefix, job.op.kind, job.op.target, job.op.fence, out.fenced, out.rep, payment);
    }
    ops_log_push(state, job_failed_log_line(job.prefix, job.op.kind, job.detail));
    if (!job.show_now) {
        if (was_empty)
            state.digest_ms = now_ms;
        sat_increment(state.digest.jobs_failed);
        state.digest.jailed = sat_add(state.digest.jailed, static_cast<u32>(job.jailed.size()));
        state.digest.killed = sat_add(state.digest.killed, static_cast<u32>(job.killed.size()));
        return {};
    }
    return job_failed_message(job.prefix, job.op.kind, job.op.target, job.detail);
}

} // namespace ormel
