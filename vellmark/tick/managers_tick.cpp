// Steps 16 and 17 of the mod tick: managers with an order run jobs of their kind and
// recruit on their own, and those standing by the boss say an idle line now and then.
#include "vellmark/tick/managers_tick.h"

#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/speech/say.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/talk/crew_lines.h"
#include "vellmark/tick/tick_steps.h"

namespace ormel {

namespace {

constexpr usize kAutoCrewMax = 4;
// The two recruiting waits count game minutes, so 240 is four game hours. The ambient pause is
// compared with ctx.now and counts milliseconds, 90 seconds in all.
constexpr u64 kRecruitEveryMin = 240;
constexpr u64 kRosterFullRetryMin = 60;
constexpr u64 kAmbientPauseMs = 90000;
constexpr float kAmbientRangeM = 8.0f;

// A target without a district entry still gets a printable name, so callers need no check for
// null.
std::string_view district_long_name(u8 target) {
    const District* d = district_of(target);
    return d ? d->long_name : "Map Waypoint";
}

bool busy(const ModState& s, u32 manager_id) {
    for (const ActiveOp& op : s.active_ops)
        if (op.manager && *op.manager == manager_id)
            return true;
    return false;
}

// Points into s.active_ops, so the result must not be kept across anything that adds or removes
// ops.
const ActiveOp* op_of_manager(const ModState& s, u32 manager_id) {
    for (const ActiveOp& op : s.active_ops)
        if (op.manager && *op.manager == manager_id)
            return &op;
    return nullptr;
}

// A manager standing by the boss tells him in person.
void report_in_person(const CallCtx& ctx, ModState& s, const Manager& manager, const CrewReport& report) {
    std::vector<std::pair<u32, Handle>> spawned;
    spawned.reserve(s.spawned_soldiers.size());
    for (const SpawnedSoldier& x : s.spawned_soldiers)
        spawned.push_back({x.id, x.ped});
    // The search works on pairs of id and ped, hence the copy above. If the manager is not found
    // or has no script handle, nothing is said, and the job or recruit that led here stands all
    // the same.
    const std::optional<Ped> near = find_crew_member_near(spawned, manager.id);
    if (!near)
        return;
    const Result<Handle> speaker = script_handle(*near);
    if (speaker.is_ok())
        (void)crew_status_report(ctx.context, ctx.now, s.talk, s.speech, speaker.value(), manager.name, report);
}

// Job managers: up to four free soldiers on a job of the manager's kind.
bool auto_dispatch(const CallCtx& ctx, ModState& s, Manager& manager, u64 m, Notices& notices) {
    // One job at a time for each manager, and none before the game minute in next_free_min.
    if (busy(s, manager.id) || m < manager.next_free_min)
        return false;
    std::vector<u32> crew;
    // Takes available soldiers in roster order until four are picked. With two free, the job goes
    // out with two; with none, the manager tries again on a later tick.
    for (const Soldier& soldier : s.soldiers)
        if (crew.size() < kAutoCrewMax && soldier.status.is(SoldierStatus::Kind::Available))
            crew.push_back(soldier.id);
    if (crew.empty())
        return false;
    // Job roles follow one another from kFirstJob, so the role two above it gives kind 2. A role
    // below kFirstJob would wrap round in the u8 cast, which is why managers_step checks runs_jobs
    // first.
    const u8 kind = static_cast<u8>(manager.role - manager_role::kFirstJob);
    const std::span<const u8> districts = districts_for_job(kind);
    if (districts.empty())
        return false;
    // The id and the game minute together choose the district, so managers sending crews in the
    // same minute do not all draw from the same input. The empty check above keeps the modulo from
    // dividing by zero.
    const u8 district = districts[mix(u64{manager.id} ^ m) % districts.size()];
    const std::string_view where = district_long_name(district);
    // Taken before the call below moves the crew away; the log line and both reports still need
    // the number.
    const usize count = crew.size();
    const u64 duration = start_job(s, kind, std::string(where), target_distance_m(s, district),
                                   static_cast<std::vector<u32>&&>(crew), JobManager{manager.id, manager.cut},
                                   std::nullopt);
    const std::string took = job_duration_text(duration);
    ops_log_push(s, format("[AUTO {}] {} crew -> {} @ {} ({})", manager.name, count, job_kind_name(kind), where, took));
    report_in_person(ctx, s, manager, crew_report::Sending{count, std::string(job_kind_name(kind))});
    if (s.notify == notify_mode::kEverything)
        notices.notify(format("Ostrel [{}]: {} soldier(s) off to {} @ {} (~{}).", manager.name, count,
                              job_kind_name(kind), where, took));
    return true;
}

// Adds at most one soldier a call. True means the roster changed, which makes managers_step save.
bool recruit(const CallCtx& ctx, ModState& s, Manager& manager, u64 m, u64 r, Notices& notices) {
    // Zero means no wait has been set yet, so a new recruiter starts with a full one: first seen
    // at minute 1000, he recruits at 1240 at the earliest.
    if (manager.next_free_min == 0) {
        manager.next_free_min = m + kRecruitEveryMin;
        return false;
    }
    if (m < manager.next_free_min)
        return false;
    // An id that cannot advance would be given twice: that waits like a full roster.
    if (s.soldiers.size() >= soldier_cap_for_rep(s.rep) || !crew_id_left(s)) {
        manager.next_free_min = m + kRosterFullRetryMin;
        return false;
    }
    // Without a boss whose position can be read the model stays 0, and that 0 also goes into the
    // sex lookup and the prospect. Otherwise r picks one of the entries 0 to 9.
    u64 model = 0;
    if (std::optional<Ped> boss = player_ped(); boss && ped_position(*boss).is_ok())
        model = kCrewModels[r % 10];
    // The id is shifted into the high half, so two recruiters who are due in the same tick feed
    // mix different values and do not share a seed.
    const u64 seed = mix((u64{manager.id} << 32) ^ (m ^ ctx.now));
    const bool female = known_model_sex(model) == model_sex::kFemale;
    const Prospect p = make_soldier_prospect(seed, s.rep, model, female);
    Soldier soldier;
    soldier.name = p.name;
    soldier.model = p.model;
    // Must come after the crew_id_left check above, which keeps an id from being given out twice.
    soldier.id = take_crew_id(s);
    soldier.elite = p.tier == prospect_tier::kElite;
    soldier.cmb = p.cmb;
    soldier.stl = p.stl;
    soldier.drv = p.drv;
    soldier.cut = p.cut;
    s.soldiers.push_back(soldier);
    manager.next_free_min = m + kRecruitEveryMin;
    // Stops at 65535 instead of wrapping to 0.
    manager.jobs = manager.jobs == 0xFFFF ? manager.jobs : static_cast<u16>(manager.jobs + 1);
    ops_log_push(s, format("[RECRUIT {}] +Soldier {}", manager.name, soldier.name));
    report_in_person(ctx, s, manager, crew_report::NewRecruit{soldier.name});
    if (s.notify != notify_mode::kEverything) {
        // The digest's time starts with its first entry, so this has to be tested before the name
        // is pushed. Later recruits join the waiting digest and leave digest_ms as it is.
        if (s.digest == DigestCounters{} && s.new_recruit_names.empty())
            s.digest_ms = ctx.now;
        s.new_recruit_names.push_back(soldier.name);
    } else {
        notices.notify(format("Ostrel [{}]: recruited {} (CMB {} STL {} DRV {}, cut {}%).", manager.name, soldier.name,
                              soldier.cmb, soldier.stl, soldier.drv, soldier.cut));
    }
    return true;
}

} // namespace

void managers_step(const CallCtx& ctx, ModState& s, Notices& notices) {
    if (s.managers.empty())
        return;
    const u64 m = s.game_minutes;
    // One draw serves the whole tick, so recruiters who hire in the same tick pick the same model
    // entry.
    const u64 r = mix(m ^ ctx.now);
    bool changed = false;
    for (usize i = 0; i < s.managers.size(); ++i) {
        // The reference is held across the calls below, so they must not add to or remove from
        // s.managers.
        Manager& manager = s.managers[i];
        if (manager_role::runs_jobs(manager.role))
            changed = auto_dispatch(ctx, s, manager, m, notices) || changed;
        else if (manager.role == manager_role::kRecruiter)
            changed = recruit(ctx, s, manager, m, r, notices) || changed;
    }
    if (changed)
        save_mod_state(ctx, s);
}

// Works in two passes: the first prunes the spawned list, the second lets managers near the boss
// speak. The pruning comes before the speech and boss checks, so it happens even when nobody can
// talk.
void manager_lines_step(const CallCtx& ctx, ModState& s, Notices&) {
    usize kept = 0;
    for (usize i = 0; i < s.spawned_soldiers.size(); ++i) {
        const SpawnedSoldier entry = s.spawned_soldiers[i];
        bool manager = false;
        for (const Manager& mgr : s.managers)
            manager = manager || mgr.id == entry.id;
        const std::optional<Ped> ped = ped_from_handle(entry.ped);
        // An entry stays only if its id belongs to a current manager and its ped still exists and
        // is alive.
        if (!manager || !ped || !entity_alive(*ped))
            continue;
        // Packs the kept entries to the front in their old order. kept never passes i, so no
        // unread entry is overwritten.
        s.spawned_soldiers[kept++] = entry;
    }
    s.spawned_soldiers.resize(kept);
    if (s.spawned_soldiers.empty() || !s.speech)
        return;
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return;
    Result<Vec3> boss_at = ped_position(*boss);
    if (boss_at.is_error())
        return;
    constexpr std::string_view kIdle[] = {"Quiet day, boss.", "Books are clean, boss.", "Crew's waiting on your word."};
    constexpr std::string_view kRecruiterLines[] = {"Still looking for good people, boss.",
                                                    "Found a few names. Checking them."};
    // Shared by all speakers of this tick, so two recruiters standing by the boss would say the
    // same line.
    const u64 x = mix(ctx.now);
    for (const SpawnedSoldier& entry : s.spawned_soldiers) {
        const Manager* mgr = nullptr;
        for (const Manager& candidate : s.managers)
            if (candidate.id == entry.id)
                mgr = &candidate;
        const std::optional<Ped> ped = ped_from_handle(entry.ped);
        Result<Vec3> at = ped ? ped_position(*ped) : Result<Vec3>(Error::entity_gone());
        if (!mgr || at.is_error())
            continue;
        const Vec3 d{at.value().x - boss_at.value().x, at.value().y - boss_at.value().y,
                     at.value().z - boss_at.value().z};
        // Compares squares to save the root: 8 m becomes 64, and a manager 6 m away and 5 m above
        // gives 61 and may still speak.
        if (d.x * d.x + d.y * d.y + d.z * d.z > kAmbientRangeM * kAmbientRangeM)
            continue;
        AmbientStamp* stamp = nullptr;
        for (AmbientStamp& a : s.talk.ambient_ms)
            if (a.manager_id == entry.id)
                stamp = &a;
        // A manager without a stamp, or with stamp 0, may speak at once. So may one whose stamp
        // lies ahead of the clock, as after a new session.
        if (stamp && stamp->ms != 0 && ctx.now >= stamp->ms && ctx.now - stamp->ms < kAmbientPauseMs)
            continue;
        std::string line;
        // A running job outranks the role's own lines, so a manager with a crew out talks about
        // that.
        if (const ActiveOp* op = op_of_manager(s, mgr->id))
            line = format("Got a crew out on a {} right now.", to_ascii_lowercase(job_kind_name(op->kind)));
        else if (mgr->role == manager_role::kRecruiter)
            line = std::string(kRecruiterLines[x % 2]);
        else
            line = std::string(kIdle[x % 3]);
        SayOptions options;
        options.speaker = mgr->name;
        options.style = std::string("crew");
        const Status said = say_line(*ctx.context.borrow(), ctx.now, *ped, line, options);
        // Stamped whether or not the line was spoken, so a failed attempt also waits 90 seconds
        // and is not repeated every tick.
        if (stamp)
            stamp->ms = ctx.now;
        else
            s.talk.ambient_ms.push_back({entry.id, ctx.now});
        if (said.is_ok()) {
            s.talk.spoken = s.talk.spoken == 0xFFFFFFFFu ? s.talk.spoken : s.talk.spoken + 1;
            log_fmt("vellmark: speech [{}] {} (ambient)", mgr->name, line);
        }
    }
}

} // namespace ormel
