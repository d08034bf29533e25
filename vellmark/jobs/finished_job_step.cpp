// Step 2 of the mod tick: at most one finished squad job a tick, resolved, paid, told
// and saved. The state is released while the target blip goes and while anything is shown.
#include "vellmark/jobs/finished_job_step.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/criminal_status.h"
#include "vellmark/jobs/finished_job.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"
#include "vellmark/tick/tick_steps.h"

namespace ormel {

namespace {

constexpr u32 kJobMessageSubtitleMs = 6000;

} // namespace

void finished_job_step(const CallCtx& ctx, ModStateCell& cell) {
    // The temporary borrow ends with this statement, so the job is already off the list and the
    // state released before the game calls below.
    std::optional<ActiveOp> op = take_finished_job(*cell.borrow());
    if (!op)
        return;
    if (op->blip)
        (void)remove_blip(ctx.context, *op->blip);
    // A led job that comes due here was not joined in time. It is then rolled like any other,
    // without the certain win and the extra 50 percent of a led job.
    if (op->led)
        (void)show_notification(
            format("You didn't make it to the {}: your crew went in without you.", job_kind_name(op->kind)));

    // Messages raised while the state is borrowed are collected here and shown after the block has
    // released it.
    Notices notices;
    std::string message;
    bool spoken = false;
    std::optional<std::string> walked_off;
    {
        auto s = cell.borrow();
        std::optional<ResolvedJob> job = resolve_job_on_state(*s, *op, ctx.now);
        if (!job)
            return; // nobody of its crew is left: it vanishes
        GameCriminalProfile profile(ctx.context);
        // This must follow the resolve, which has already moved s->alignment by the same delta
        // that is passed here.
        const CriminalSync sync = sync_criminal_profile(profile, criminal_feedback_memo(), ctx.now, s->alignment,
                                                        job->outcome.alignment_delta);
        for (const std::string& line : sync.log)
            log_line(line);
        if (!sync.notification.empty())
            notices.notify(sync.notification);
        // Stays all zero on a loss, where no money moves.
        JobPayment payment;
        if (job->outcome.success) {
            JobPayout payout = pay_job_result(*s, job->outcome, job->note, notices);
            payment = payout.payment;
            if (payout.withdraw)
                schedule_crew_pay_withdraw(ctx, job->note, *payout.withdraw);
            walked_off = morale_after_won_job(*s, *job);
        }
        // Payment and morale are settled before the report, and the save comes last so that it
        // holds the log line, the digest and the money together.
        message = finish_job_report(*s, *job, payment, ctx.now);
        spoken = report_finished_job(ctx, *s, *job);
        save_mod_state(ctx, *s);
    }
    show_notices(notices);
    if (!message.empty()) {
        // When report_finished_job returns true the text goes out as a notification, otherwise as
        // a subtitle for six seconds.
        if (spoken)
            (void)show_notification(message);
        else
            (void)show_subtitle(message, kJobMessageSubtitleMs);
        log_fmt("vellmark: {}", message);
    }
    if (walked_off) {
        log_fmt("vellmark: {}", *walked_off);
        (void)show_notification(*walked_off);
    }
}

} // namespace ormel
