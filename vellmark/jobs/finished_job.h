// A squad job whose end minute has come: taken out of the jobs under way, rolled, and
// its result applied to the roster, the counters and morale; then, once it is paid, its
// Ops Log line, the digest and the message the player reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/jobs/job_payout.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/state/active_op.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

// The first job in list order whose end minute has come, out of the list; the job the
// boss leads on site (same start minute and first crew id) stays.
std::optional<ActiveOp> take_finished_job(ModState& state);

struct ResolvedJob {
    ActiveOp op;
    std::vector<Soldier> crew; // copies of the members still on the roster, in roster order
    u64 seed = 0;
    OpOutcome outcome;
    std::optional<std::string> manager_name;
    std::string prefix;        // "[Manager] " or empty
    bool show_now = false;     // told at once, else through the digest
    std::optional<usize> lead; // index into crew
    // A win.
    std::vector<PaidName> paid;
    std::optional<std::string> note; // crew-paid note, only when shown now
    // A loss.
    std::vector<std::string> jailed; // "name ($bail)"
    std::vector<std::string> killed;
    std::string detail;
};

// Rolls the job and applies it: alignment (clamped), the resolved count, the manager's
// count and next free minute, and on a win Rep, earnings and the crew back Available with
// one more job; on a loss the jailed with their bail, the killed off the roster and onto
// the fallen list, and morale by the loss. None when no member is left on the roster (the
// job vanishes). The criminal status, the pay-out and the win's morale are the caller's.
std::optional<ResolvedJob> resolve_job_on_state(ModState& state, const ActiveOp& op, u64 now_ms);

// After the pay-out: the Ops Log line, the digest when not shown now, and the message to
// show now (empty when it goes to the digest).
std::string finish_job_report(ModState& state, const ResolvedJob& job, const JobPayment& payment, u64 now_ms);

} // namespace ormel
