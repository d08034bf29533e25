// The fight of a led job, once a tick: the base's gang rescanned, the start of the fight
// noticed, the crew sent at the nearest enemy, the barks, and the end by its precedence
// (won, the boss down, the boss gone, too long, nothing happening) with its pay-out.
#include "vellmark/jobs/led_job_fight.h"

#include <vector>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/game_build/led_job.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/criminal_status.h"
#include "vellmark/crew/gang_scan.h"
#include "vellmark/crew/roster.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/jobs/job_payout.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/jobs/led_job.h"
#include "vellmark/jobs/led_job_site.h"
#include "vellmark/jobs/led_job_rules.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/talk/crew_lines.h"

namespace ormel {

namespace {

constexpr float kGoToSpeed = 90.0f;
// A follower within this distance whose follow task still runs gets no new order.
constexpr float kFollowKeepM = 25.0f;
// Stands in for a distance that can't be measured, so an enemy read at 30 m is preferred to one
// whose position is unknown. If the member's own position is unknown, every target counts as this
// far and the first is taken.
constexpr float kUnreadDistance = 999.0f;
constexpr u32 kStartSubtitleMs = 3000;
constexpr u32 kEndSubtitleMs = 7000;

// A failed lookup counts as not running, so in doubt the caller gives the order again.
bool task_running(const Ped& ped, u32 type) {
    Result<TaskRef> ref = make_task_ref(ped, type);
    if (ref.is_error())
        return false;
    Result<TaskStatus> status = task_status(ref.value());
    return status.is_ok() && status.value() < kTaskFinished;
}

// The game object of the vehicle the ped sits in; 0 for none.
u64 vehicle_object_of(const Ped& ped) {
    Result<std::optional<Vehicle>> in = ped_vehicle(ped);
    return in.is_ok() && in.value() ? in.value()->object() : 0;
}

// One enemy found alive this tick. When readable is false, at is a zero vector and must not be
// measured from.
struct LiveEnemy {
    Ped ped;
    Vec3 at;
    bool readable = false;
};

// The nearest of the targets to the member; the first of equal ones.
const LiveEnemy* nearest(const std::vector<const LiveEnemy*>& targets, const Vec3& from, bool from_readable) {
    // Stays null for an empty target list, which the caller has to test for.
    const LiveEnemy* best = nullptr;
    float best_d = 0;
    for (const LiveEnemy* t : targets) {
        const float d = from_readable && t->readable ? math::distance(from, t->at) : kUnreadDistance;
        if (!best || d < best_d) {
            best = t;
            best_d = d;
        }
    }
    return best;
}

// Before the fight it keeps the crew following the boss; once the fight is on it sends them at
// enemies. Orders are given where the member isn't already doing the thing, because this runs
// again each tick.
void order_crew(const CallCtx& ctx, const LedJob& job, const LedBoss& boss, const std::vector<LiveEnemy>& live,
                std::vector<std::pair<u32, Ped>>& members) {
    const u64 boss_vehicle = vehicle_object_of(boss.ped);
    std::vector<const LiveEnemy*> on_boss;
    std::vector<const LiveEnemy*> targets;
    if (job.engaged) {
        // The pointers lead into live, which must not change while they are in use.
        for (const LiveEnemy& e : live)
            if (ped_in_combat_with(ctx.context, e.ped, boss.ped))
                on_boss.push_back(&e);
        // Enemies fighting the boss come first. If two of five are on him, the crew chooses
        // between those two; if none is, between all five.
        targets = on_boss;
        if (targets.empty())
            for (const LiveEnemy& e : live)
                targets.push_back(&e);
    }
    for (usize j = 0; j < members.size(); ++j) {
        const Ped& member = members[j].second;
        Result<Vec3> at = ped_position(member);
        if (job.engaged) {
            const bool fighting = ped_in_combat_with(ctx.context, member, std::nullopt);
            // A member in a fight is left to it unless somebody is on the boss; then he is sent to
            // the nearest of those, except when that is the one he already fights.
            if (!fighting || !on_boss.empty()) {
                if (const LiveEnemy* target = nearest(targets, at.is_ok() ? at.value() : Vec3{}, at.is_ok()))
                    if (!ped_in_combat_with(ctx.context, member, target->ped))
                        (void)task_go_to_entity(member, target->ped);
            }
            if (!fighting && live.empty()) {
                Result<TaskRef> ref = make_task_ref(member, game_build::kTaskGoTo);
                Result<TaskStatus> status = ref.is_ok() ? task_status(ref.value()) : Result<TaskStatus>(ref.error());
                if (status.is_ok() && status.value() > 2)
                    (void)task_go_to(member, boss.at, kGoToSpeed);
            }
            continue;
        }
        // A member riding with the boss is with him already and gets no follow order.
        if (boss_vehicle && vehicle_object_of(member) == boss_vehicle)
            continue;
        // Both must hold to leave him be: a running task at 20 m is left alone, at 30 m it is
        // given again. An unread position counts as not close.
        const bool close = at.is_ok() && math::distance(at.value(), boss.at) <= kFollowKeepM;
        if (task_running(member, game_build::kTaskFollowEntity) && close)
            continue;
        // The row comes from the place among those still standing, so when one falls, later
        // members move up a row at their next order.
        const PlanePoint row = led_row_offset(j);
        (void)task_follow_entity(member, boss.ped, Vec3{row.x, row.y, 0});
    }
}

// Begins with a space and ends with a full stop, as it is appended to a finished sentence: two
// names give " KIA: A, B."; no dead gives an empty string and leaves the sentence as it was.
std::string kill_list(const std::vector<std::string>& dead) {
    if (dead.empty())
        return {};
    std::string joined;
    for (const std::string& name : dead) {
        if (!joined.empty())
            joined += ", ";
        joined += name;
    }
    return format(" KIA: {}.", joined);
}

// Settles a finished fight: the closing lines, the site cleared, the job and the fallen struck
// off, then pay or loss. The job must still be in active_ops, which led_job_fight checks first, as
// the entry is used here without another test.
void end_led_job(const CallCtx& ctx, ModState& s, const LedBoss& boss, LedJob& job, LedEnd end, Notices& notices) {
    ActiveOp* found = led_op_of(s, job.op_start_min, job.op_first_crew_id);
    // Copied because the entry is erased below, while its crew, kind, fence and distance are
    // needed to the end.
    const ActiveOp op = *found;
    const std::string_view kind = job_kind_name(op.kind);
    const bool won = end == LedEnd::Won;
    const u8 outcome = won                        ? raid_outcome::kWon
                       : end == LedEnd::CalledOff ? raid_outcome::kNothing
                                                  : raid_outcome::kLost;
    bool spoken = false;
    {
        // Looked up before the fallen are erased from the roster further down, since the names
        // come from it.
        const std::vector<NamedValue<Handle>> names = crew_names_for_ids(s.soldiers, job.crew);
        std::vector<CrewVoice> voices;
        for (const NamedValue<Handle>& n : names)
            voices.push_back({n.name, n.value});
        // Whether a line was spoken decides at the end how the result is shown: as a notification
        // if so, otherwise as a subtitle.
        spoken = raid_end_lines(ctx.context, ctx.now, s.talk, s.speech, voices, boss.at, outcome);
    }
    const std::vector<u32> dead = clear_led_job_site(ctx, s, job, false);
    // Found by address, so nothing may add to or erase from active_ops between the lookup at the
    // top and this loop.
    for (usize i = 0; i < s.active_ops.size(); ++i)
        if (&s.active_ops[i] == found) {
            s.active_ops.erase(s.active_ops.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    const std::string reason = won                        ? std::string("won")
                               : end == LedEnd::CalledOff ? std::string("nothing happened")
                                                          : std::string(led_loss_reason(end));
    log_fmt("vellmark: led {} ended: {}, {} crew lost", kind, reason, dead.size());
    // Counts ended led jobs whatever the outcome, the called-off ones included.
    sat_increment(s.total_ops);

    // Copies, taken while the fallen are still on the roster: their names, and the crew for the
    // roll should nobody survive, come from here afterwards.
    std::vector<Soldier> members = collect_crew_by_ids(s.soldiers, op.crew);
    std::vector<std::string> dead_names;
    std::vector<Soldier> survivors;
    for (const Soldier& m : members) {
        bool fell = false;
        for (u32 id : dead)
            fell = fell || id == m.id;
        if (fell)
            dead_names.push_back(m.name);
        else
            survivors.push_back(m);
    }
    // i moves on only when nothing was erased. With A, B, C and B fallen, erasing index 1 brings C
    // to index 1, and stepping on would skip him.
    for (usize i = 0; i < s.soldiers.size();) {
        bool fell = false;
        for (u32 id : dead)
            fell = fell || id == s.soldiers[i].id;
        if (!fell) {
            ++i;
            continue;
        }
        // Copied before the erase, which would leave a reference pointing at the next soldier.
        const Soldier gone = s.soldiers[i];
        s.soldiers.erase(s.soldiers.begin() + static_cast<std::ptrdiff_t>(i));
        add_fallen_veteran(s, gone.name, gone.elite, gone.jobs);
    }
    // Goes by the job's whole crew list, so members who never made it to the site are freed for
    // other work too.
    for (Soldier& soldier : s.soldiers)
        for (u32 id : op.crew)
            if (soldier.id == id)
                soldier.status = SoldierStatus::available();
    const std::string kia = kill_list(dead_names);
    // A called-off job leaves morale alone. The fallen are already off the roster here, so their
    // number is passed along separately.
    if (end != LedEnd::CalledOff)
        if (std::optional<std::string> walked = morale_after_job(s, {}, won, static_cast<u32>(dead.size()), ctx.now))
            notices.notify(*walked);

    std::string message;
    if (won) {
        const JobScore score = job_score(s, true);
        // If nobody survived, the win is rolled with the full crew as it was, so that the roll
        // still has soldiers to work with.
        const std::vector<Soldier>& rolled = survivors.empty() ? members : survivors;
        // The roll's seed mixes the job's start minute with the present time: minute 10 at 5000 ms
        // gives 1280 ^ 5000 = 5768. The same job ended at another moment rolls with another seed.
        const OpOutcome result = roll_op_outcome(op.kind, rolled, op.lethality, op.fence, 0, op.distance_m,
                                                 (job.op_start_min << 7) ^ ctx.now, score);
        const u32 rep = sat_add(result.rep, kLedWinRepBonus);
        s.rep = sat_add(s.rep, rep);
        // Added in 64 bits so that the sum cannot overflow before it is clamped: 95 with a change
        // of 10 makes 105 and is stored as 100.
        const i64 alignment = static_cast<i64>(s.alignment) + result.alignment_delta;
        s.alignment = static_cast<i32>(alignment < -100 ? -100 : alignment > 100 ? 100 : alignment);
        sync_criminal_status(ctx.context, ctx.now, s.alignment, result.alignment_delta);
        s.total_earned = sat_add(s.total_earned, static_cast<u64>(result.boss_share));
        // Only a win adds to the job count, and only for survivors, as the fallen are no longer in
        // s.soldiers.
        for (Soldier& soldier : s.soldiers)
            for (u32 id : op.crew)
                if (soldier.id == id)
                    sat_increment(soldier.jobs);
        std::vector<PaidName> paid;
        for (const PayoutShare& share : result.shares) {
            // Kept for a share whose soldier isn't among the members copied above.
            std::string name = "Crew";
            for (const Soldier& m : members)
                if (m.id == share.soldier)
                    name = m.name;
            paid.push_back({name, share.amount});
        }
        const std::string note = crew_paid_note(result.crew_paid, paid, result.boss_share);
        // The same note goes to the pay-out and, if that asks for a withdrawal, to the scheduled
        // withdrawal as well.
        const JobPayout payout = pay_job_result(s, result, note, notices);
        if (payout.withdraw)
            schedule_crew_pay_withdraw(ctx, note, *payout.withdraw);
        const u32 safe_part = payout.payment.safe;
        ops_log_push(s, format("[LEAD] WON {}: score {}, you {}{}", kind, format_money(result.fenced),
                               format_money(result.boss_share),
                               safe_part ? format(", {} to Safe", format_money(safe_part)) : std::string()));
        // Saved after the roster, rep, pay and log line have changed, so that one save holds the
        // whole result.
        save_mod_state(ctx, s);
        message = format("You led it: {} done! Score {} (+{}% for leading) | +{} Rep.{}", kind,
                         format_money(result.fenced), kLedScoreBonusPct, rep, kia);
    } else if (end == LedEnd::CalledOff) {
        const Result<u32> cash = item_count(boss.ped, game_build::kItemCash);
        // The amount due is worked out from the crew's size and from what the boss can pay, cash
        // and safe together. Unreadable cash counts as 0, leaving the safe.
        const u32 due = led_call_off_pay(op.crew.size(),
                                         sat_add(static_cast<u64>(cash.is_ok() ? cash.value() : 0), s.safe));
        // Reports what was really paid: if nothing is due or the payment is refused, the log and
        // the message show 0 and the job still ends.
        const u32 paid = due && pay_from_safe_then_wallet(s, due).ok() ? due : 0;
        ops_log_push(s, format("[LEAD] {} called off: nothing happened ({} paid)", kind, format_money(paid)));
        save_mod_state(ctx, s);
        message = format("Nothing happened at the {}: your crew got bored and left. You paid them {} for nothing.",
                         to_ascii_lowercase(kind), format_money(paid));
    } else {
        // A loss changes neither rep nor alignment here; the fallen, the crew's status and morale
        // were settled above.
        ops_log_push(s, format("[LEAD] LOST {}: {}", kind, reason));
        save_mod_state(ctx, s);
        message = format("{} failed: {}. No score.{}", kind, reason, kia);
    }
    if (spoken)
        notices.notify(message);
    else
        notices.subtitle(message, kEndSubtitleMs);
}

} // namespace

// Owns the job for this tick. It either stores it back in the state to go on, or lets it go with
// the site cleared.
void led_job_fight(const CallCtx& ctx, ModState& s, const LedBoss& boss, LedJob job, Notices& notices) {
    // 1.
    if (!led_op_of(s, job.op_start_min, job.op_first_crew_id)) {
        (void)clear_led_job_site(ctx, s, job, false);
        return;
    }
    // 2a. New members of the base's gang join the enemies.
    if (boss.alive && job.real && ctx.now % kLedRescanEveryMs < 1000) {
        for (const Ped& member : scan_gang_members(ctx, s, job.site, kLedGangScanRadiusM)) {
            Result<Handle> h = script_handle(member);
            if (h.is_error())
                continue;
            // The crew is out of the state during the run, so the scan cannot tell it apart.
            bool known = false;
            // The list holds the dead as well, so a member already entered isn't added twice,
            // whatever his state.
            for (const Handle& e : job.enemies)
                known = known || e == h.value();
            for (const CrewPed& c : job.crew)
                known = known || c.ped == h.value();
            if (known)
                continue;
            job.enemies.push_back(h.value());
            if (const std::optional<u32> blip = add_enemy_blip(ctx.context, member))
                job.enemy_blips.push_back(*blip);
        }
    }
    // 2b. Who is still standing.
    std::vector<LiveEnemy> live;
    // The dead are left out of live but stay in job.enemies. The difference in size between the
    // two lists thus tells that somebody has fallen or is gone.
    for (const Handle& h : job.enemies)
        if (const std::optional<Ped> ped = ped_from_handle(h); ped && entity_alive(*ped)) {
            Result<Vec3> at = ped_position(*ped);
            live.push_back({*ped, at.is_ok() ? at.value() : Vec3{}, at.is_ok()});
        }
    if (boss.alive) {
        Result<u32> boss_health = script_health(boss.ped);
        i64 enemy_health = 0;
        for (const LiveEnemy& e : live)
            if (Result<u32> h = script_health(e.ped); h.is_ok())
                enemy_health += h.value();
        // Summed in 64 bits and capped to what the 32-bit field holds. An enemy whose health can't
        // be read adds nothing.
        const i32 health_sum = static_cast<i32>(enemy_health < 0x7FFFFFFF ? enemy_health : 0x7FFFFFFF);
        // 2c. The fight starts on the first sign of it.
        bool started_now = false;
        if (!job.engaged) {
            // Signs are gathered from the cheapest on: an enemy missing, an enemy in combat, less
            // health than last tick, the boss hurt, or both start controls held together. One is
            // enough.
            bool sign = live.size() < job.enemies.size();
            for (const LiveEnemy& e : live)
                sign = sign || ped_in_combat_with(ctx.context, e.ped, std::nullopt);
            // Compares with the previous tick: 600 then and 560 now is a sign. The -1 from the
            // set-up is passed over, so the first tick just takes a reading.
            sign = sign || (job.enemy_health >= 0 && health_sum < job.enemy_health);
            sign = sign || (job.boss_health.known && boss_health.is_ok() && boss_health.value() < job.boss_health.value);
            sign = sign || (game_control_active(game_build::kFightStartControls[0]) &&
                            game_control_active(game_build::kFightStartControls[1]));
            if (sign) {
                // Nothing here sets it back, so the fight starts once; started_now holds for this
                // one tick.
                job.engaged = true;
                started_now = true;
                log_line("vellmark: led raid: the fight started");
                notices.subtitle("It's on! Your crew goes in.", kStartSubtitleMs);
            }
        }
        // Stored after the comparisons above, which need last tick's values. A failed read makes
        // the boss's health unknown, and the next tick then skips that comparison.
        job.boss_health = boss_health.is_ok() ? KnownHealth{1, boss_health.value()} : KnownHealth{};
        job.enemy_health = health_sum;
        // 2d. Orders for the crew still standing.
        std::vector<std::pair<u32, Ped>> members;
        std::vector<CrewPed> standing;
        // job.crew itself isn't thinned out: the site's clearing at the end takes the job and
        // returns the ids of the dead.
        for (const CrewPed& c : job.crew)
            if (const std::optional<Ped> ped = ped_from_handle(c.ped); ped && entity_alive(*ped)) {
                members.push_back({c.soldier_id, *ped});
                standing.push_back(c);
            }
        // Comes after the check for signs, so that the crew goes in on the same tick the fight
        // starts.
        order_crew(ctx, job, boss, live, members);
        // 2e.
        const std::vector<NamedValue<Handle>> names = crew_names_for_ids(s.soldiers, standing);
        std::vector<CrewVoice> voices;
        for (const NamedValue<Handle>& n : names)
            voices.push_back({n.name, n.value});
        (void)crew_combat_bark(ctx.context, ctx.now, s.talk, s.speech, voices, live.size(), job.engaged, started_now);
    }
    // 3.
    LedFightReading reading;
    reading.engaged = job.engaged;
    // An enemy whose position can't be read counts as near the site, so that a failed read cannot
    // pass for a cleared site.
    for (const LiveEnemy& e : live)
        reading.enemy_near_site = reading.enemy_near_site || !e.readable ||
                                  math::distance(e.at, job.site) <= kLedWinRadiusM;
    reading.boss_alive = boss.alive;
    reading.boss_site_distance = math::distance_2d(boss.at, job.site);
    // Held at 0 if the clock is behind the set-up time, because the unsigned difference would
    // otherwise wrap to a huge value and look like a very long fight.
    reading.since_setup_ms = ctx.now > job.setup_ms ? ctx.now - job.setup_ms : 0;
    const LedEnd end = led_job_end(reading);
    if (end == LedEnd::Going) {
        // Without this the next tick would find no stored job and go to the set-up instead of the
        // fight.
        s.led_job = static_cast<LedJob&&>(job);
        return;
    }
    end_led_job(ctx, s, boss, job, end, notices);
}

} // namespace ormel
