// The crew talk as the mod calls it: a line of a crew ped in the crew's speech style, and
// the finished job told by its manager near the boss or by its lead over the boss.
#include "vellmark/talk/talk_services.h"

#include <string>
#include <utility>
#include <vector>

#include "ormel/game/entities/handles.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/talk/crew_lines.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += ", ";
        out += p;
    }
    return out;
}

} // namespace

bool say_crew_line(const CallCtx& ctx, ModState& state, const Handle& ped, std::string_view speaker,
                   std::string_view line, u8 line_class, u8 mode) {
    return say_crew_line(ctx.context, ctx.now, state.talk, state.speech, ped, speaker, line, {line_class, mode});
}

bool report_finished_job(const CallCtx& ctx, ModState& state, const ResolvedJob& job) {
    const bool won = job.outcome.success;
    if (job.op.manager) {
        // A manager's job is his to tell, in person; with him away nobody speaks of it.
        if (!job.manager_name)
            return false;
        std::vector<std::pair<u32, Handle>> spawned;
        spawned.reserve(state.spawned_soldiers.size());
        for (const SpawnedSoldier& s : state.spawned_soldiers)
            spawned.push_back({s.id, s.ped});
        const std::optional<Ped> near = find_crew_member_near(spawned, *job.op.manager);
        if (!near)
            return false;
        const Result<Handle> speaker = script_handle(*near);
        if (speaker.is_error())
            return false;
        const std::string kind(job_kind_name(job.op.kind));
        const CrewReport report =
            won ? CrewReport(crew_report::CameThrough{kind})
                : CrewReport(crew_report::BadNews{kind, static_cast<u32>(job.killed.size()), joined(job.jailed)});
        return crew_status_report(ctx.context, ctx.now, state.talk, state.speech, speaker.value(), *job.manager_name,
                                  report);
    }
    if (!job.lead || *job.lead >= job.crew.size())
        return false;
    return crew_job_report_line(ctx.context, ctx.now, state.talk, state.speech, job.crew[*job.lead].name,
                                {!won, static_cast<u32>(job.jailed.size()), static_cast<u32>(job.killed.size())});
}

} // namespace ormel
