// A led job on site, once a tick: when the boss comes near a waiting led job, its site is
// set up (the base's own gang, or guards placed on rings) and the crew gathers in rows
// around him; then the fight runs until it ends (led_job_fight.cpp).
#include <vector>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/led_job.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/inventory/weapons.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/fast_atan2.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_model_pick.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/gang_scan.h"
#include "vellmark/crew/ground.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/jobs/led_job.h"
#include "vellmark/jobs/led_job_site.h"
#include "vellmark/jobs/led_job_fight.h"
#include "vellmark/jobs/led_job_rules.h"
#include "vellmark/talk/crew_lines.h"

namespace ormel {

namespace {

// The value of ActiveOp::kind that picks the raid branch: a raid looks for the base's own gang
// before it falls back on placed guards, and led_guard_count is told of it too.
constexpr u8 kGangBaseRaid = 0;
constexpr float kGoToSpeed = 90.0f;
constexpr u32 kGuardRounds = 240;
constexpr u32 kGuardAccuracy = 30;
constexpr u32 kCrewRounds = 300;
// Counts people looked at, not models found: eight people who share two models yield two models,
// and the ninth person isn't read.
constexpr u64 kGuardModelPeople = 8;
constexpr float kCrewMoveBeyondM = 40.0f;
constexpr float kCrewMovedBackM = 4.0f;
constexpr u32 kSetupSubtitleMs = 7000;
// Whole minutes for the subtitle, rounded down: a limit of 90000 ms would read as 1 min.
constexpr u64 kCallOffMinutes = kLedCallOffMs / 60000;

// Left squared to spare a root, so callers compare it with a squared radius: offsets of 3 and 4
// give 25, which is within a radius of 5. Height plays no part.
float distance_sq_2d(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// The pointer leads into s.soldiers and goes stale once the roster is added to or erased from.
// Null means that the id is no longer on the roster.
const Soldier* soldier_of(const ModState& s, u32 id) {
    for (const Soldier& soldier : s.soldiers)
        if (soldier.id == id)
            return &soldier;
    return nullptr;
}

bool holds(const std::vector<u64>& models, u64 model) {
    for (u64 m : models)
        if (m == model)
            return true;
    return false;
}

// The set-up's model requests stay out while it waits and go back once it ends.
void hold_model(ModState& s, u64 model) {
    // A set-up that waits asks for the same models again on the next tick. The check keeps one
    // entry per model, so that give_back_models releases it once however many ticks the wait took.
    if (!holds(s.led_setup_models, model))
        s.led_setup_models.push_back(model);
}

// Called on three ways out of the set-up: no job near, the set-up given up, and the site ready. On
// the way out that waits for another tick the models stay held.
void give_back_models(const CallCtx& ctx, ModState& s) {
    for (u64 model : s.led_setup_models)
        release_model(ctx.context, model);
    s.led_setup_models.clear();
}

// The game object of the vehicle the ped sits in; 0 for none.
u64 vehicle_object_of(const Ped& ped) {
    // A failed read gives 0 just as being on foot does. Two zeros must not count as the same
    // vehicle, so gather_crew tests the boss's value for non-zero before it compares.
    Result<std::optional<Vehicle>> in = ped_vehicle(ped);
    return in.is_ok() && in.value() ? in.value()->object() : 0;
}

// A crew member without a living ped on the way to the site. The model is kept from the moment it
// was requested, so that gather_crew spawns with the very model that was waited for.
struct MissingMember {
    u32 id = 0;
    u64 model = 0;
};

// What the set-up found or placed to fight. peds and blips are separate lists, not pairs: a ped
// whose blip could not be made is still in peds, so an index into one says nothing about the
// other.
struct Enemies {
    std::vector<Handle> peds;
    std::vector<u32> blips;
    bool real = false;
    std::optional<u32> guard_group; // made hostile to the player's once a guard stands
};

// The guards' group: the first the game knows.
std::optional<u32> guard_group() {
    // The order of kGuardGroups is the order of preference. With none known the guards are still
    // placed, but keep the group they spawned with, and no relation to the player's group is
    // changed.
    for (u32 group : game_build::kGuardGroups)
        if (relationship_group_known(group))
            return group;
    return std::nullopt;
}

// The distinct models of the first eight people near the site, the boss and his partner
// left out.
std::vector<u64> guard_models_seen(const CallCtx& ctx, const Vec3& site, const std::optional<Handle>& boss) {
    // An empty result is a normal answer, for a failed scan as well as for an empty place;
    // place_guards then turns to its fallback models.
    std::vector<u64> models;
    Result<std::vector<Ped>> near = peds_near(site, kLedGangScanRadiusM);
    if (near.is_error())
        return models;
    u64 people = 0;
    for (const Ped& ped : near.value()) {
        if (people == kGuardModelPeople)
            break;
        if (!ped_query_is_human(ctx.context, ped) || is_boss_or_partner(ped, boss))
            continue;
        // Counted before the model is read, so a person whose model is unreadable, zero or already
        // listed still uses up one of the eight.
        ++people;
        const std::optional<u64> model = entity_model(ped);
        if (model && *model != 0 && !holds(models, *model))
            models.push_back(*model);
    }
    return models;
}

// Asks for the models, then spawns the guards one by one, skipping those that fail. An error comes
// back only while out.peds is empty, so another try next tick cannot double guards who already
// stand. One guard placed is enough for success.
Status place_guards(const CallCtx& ctx, ModState& s, const ActiveOp& op, const LedBoss& boss, const Vec3& site,
                    bool window_open, Enemies& out) {
    const u32 n = led_guard_count(op.crew.size(), op.kind == kGangBaseRaid);
    const std::optional<u32> group = guard_group();
    // The same choice as for a crew member of CMB 5 with the first upgrade at 1; when it yields
    // nothing the guards get no weapon from here.
    const std::optional<u32> weapon = crew_weapon_for_tier(5, 1);
    Result<Handle> boss_handle = script_handle(boss.ped);
    const std::vector<u64> seen =
        guard_models_seen(ctx, site, boss_handle.is_ok() ? std::optional<Handle>(boss_handle.value()) : std::nullopt);
    // Depends on i alone, so the request loop and the spawn loop agree on each guard's model.
    // Three seen models give guards 0, 1, 2, 3 the entries 0, 1, 2, 0; the fallbacks give them 3,
    // 0, 1, 2.
    auto model_of = [&](u32 i) {
        return seen.empty() ? game_build::kGuardFallbackModels[(i + 3) % 4] : seen[(i + 3) % seen.size()];
    };
    // Every guard's model is asked for first, so that the guards come together, not one
    // model a tick; once the window has passed, whoever's model is there comes.
    bool streaming = false;
    for (u32 i = 0; i < n; ++i) {
        const u64 model = model_of(i);
        Result<bool> loaded = request_model(ctx.context, ctx.now, model);
        hold_model(s, model);
        // A failed request counts as still streaming, and the loop goes on, so the remaining
        // models are asked for in the same tick.
        streaming = streaming || loaded.is_error() || !loaded.value();
    }
    if (streaming && window_open)
        return Error::model_streaming();
    for (u32 i = 0; i < n; ++i) {
        const u64 model = model_of(i);
        const PlanePoint p = led_guard_place(i, n, {site.x, site.y});
        const Vec3 at{p.x, p.y, ground_z_at(p.x, p.y, site.z)};
        const float heading = fast_atan2(p.x, p.y, boss.at.x, boss.at.y);
        Result<Ped> guard = spawn_ped(ctx.context, ctx.now, model, at, heading);
        if (guard.is_error()) {
            // A model that isn't ready ends the attempt while nobody stands yet. After the first
            // guard it costs that one guard, since giving up then would leave those already placed
            // behind without a job to own them.
            if (guard.error().kind() == ErrorKind::ModelStreaming && out.peds.empty())
                return guard.error();
            continue;
        }
        Result<Handle> handle = script_handle(guard.value());
        // Enemies are tracked by handle from one tick to the next, so a guard without one could be
        // neither counted nor found again and is taken out at once.
        if (handle.is_error()) {
            (void)remove_entity(guard.value());
            continue;
        }
        if (group)
            (void)set_ped_relationship_group(guard.value(), *group);
        if (weapon)
            (void)give_weapon(ctx.context, ctx.now, guard.value(), *weapon, kGuardRounds);
        (void)set_ped_accuracy(guard.value(), kGuardAccuracy);
        (void)task_go_to(guard.value(), site, kGoToSpeed);
        if (const std::optional<u32> blip = add_enemy_blip(ctx.context, guard.value()))
            out.blips.push_back(*blip);
        out.peds.push_back(handle.value());
    }
    if (out.peds.empty())
        return Error::refused("no guards could be placed");
    // Only once guards stand: a set-up that fails turns nobody hostile.
    if (group && set_relation_with_player_group(*group).is_ok())
        out.guard_group = group;
    return {};
}

// The crew member's task once in place: to the site against guards, else after the boss.
void crew_first_order(const Ped& member, const LedBoss& boss, const Vec3& site, bool guards, PlanePoint row) {
    // Placed guards mean a fight that is on from the start, so the crew goes in. The base's own
    // gang is left for the boss to start on, so the crew stays in its row offset from him.
    if (guards)
        (void)task_go_to(member, site, kGoToSpeed);
    else
        (void)task_follow_entity(member, boss.ped, Vec3{row.x, row.y, 0});
}

struct Gathered {
    std::vector<CrewPed> crew;
};

// Takes over the squad that rode along, then spawns the missing members in the rows behind theirs.
// Needs the models of the missing to be loaded, so it must run before give_back_models. Whoever
// cannot be placed is left out of the result without failing the set-up.
Gathered gather_crew(const CallCtx& ctx, ModState& s, ActiveOp& op, const LedBoss& boss, const Vec3& site, bool guards,
                     const std::vector<MissingMember>& missing) {
    Gathered out;
    Result<float> heading_read = ped_heading(boss.ped);
    const float heading = heading_read.is_ok() ? heading_read.value() : 0.0f;
    const u64 boss_vehicle = vehicle_object_of(boss.ped);
    const PlanePoint centre{boss.at.x, boss.at.y};
    // One row counter for both loops, so that two members don't get the same place: with two
    // living followers in rows 0 and 1, the first spawned member gets row 2. A member who shares
    // the boss's vehicle uses up a row as well.
    u64 j = 0;
    for (Follower& f : prune_led_job_squads(ctx, s, &op)) {
        // Taken over before the ped is looked up, so that the marker of a follower whose ped is
        // gone still ends up in crew_blips.
        if (f.marker)
            s.crew_blips.push_back(*f.marker);
        const std::optional<Ped> ped = ped_from_handle(f.ped);
        if (!ped)
            continue;
        // One who fell on the way is let go too: nothing of the squad stays held.
        (void)release_ped_orders(ctx.context, *ped);
        if (!entity_alive(*ped))
            continue;
        const PlanePoint row = led_row_offset(j++);
        Result<std::optional<Vehicle>> in = ped_vehicle(*ped);
        const std::optional<Vehicle> vehicle = in.is_ok() ? in.value() : std::nullopt;
        // Already beside the boss: he joins the job's crew but stays seated, with neither a move
        // nor a first order.
        if (vehicle && boss_vehicle && vehicle_object_of(*ped) == boss_vehicle) {
            out.crew.push_back({f.soldier_id, f.ped});
            continue;
        }
        if (vehicle) {
            (void)task_attack(*ped, *vehicle, 0); // out of that vehicle
        } else if (Result<Vec3> at = ped_position(*ped);
                   at.is_ok() && math::distance(at.value(), boss.at) > kCrewMoveBeyondM) {
            // Stragglers more than 40 m off are brought to their row, shifted by 4 m and turned by
            // the boss's heading. At 40 m or less, or with an unreadable position, they keep their
            // place and just get the order.
            const PlanePoint back = turned_around(centre, {row.x, row.y - kCrewMovedBackM}, heading);
            (void)set_ped_position(*ped, Vec3{back.x, back.y, ground_z_at(back.x, back.y, boss.at.z)});
        }
        crew_first_order(*ped, boss, site, guards, row);
        out.crew.push_back({f.soldier_id, f.ped});
    }
    for (const MissingMember& m : missing) {
        const Soldier* soldier = soldier_of(s, m.id);
        if (!soldier)
            continue;
        const PlanePoint row = led_row_offset(j++);
        const PlanePoint p = turned_around(centre, row, heading);
        Result<Ped> ped = spawn_ped(ctx.context, ctx.now, m.model, Vec3{p.x, p.y, ground_z_at(p.x, p.y, boss.at.z)},
                                    heading);
        // A failed spawn is turned into a failed handle, so that one test covers both. The ped is
        // removed only when the spawn worked and the handle did not.
        Result<Handle> handle = ped.is_ok() ? script_handle(ped.value()) : Result<Handle>(ped.error());
        if (handle.is_error()) {
            if (ped.is_ok())
                (void)remove_entity(ped.value());
            continue;
        }
        (void)join_player_group(ctx.context, ped.value());
        (void)set_ped_combat_ready(ctx.context, ped.value());
        if (std::optional<u32> weapon = crew_weapon_for_tier(soldier->cmb, s.upgrades[0]))
            (void)give_weapon(ctx.context, ctx.now, ped.value(), *weapon, kCrewRounds);
        // CMB 10 gives 75 and CMB 18 gives 99; from 19 on the sum passes 100 (3 * 19 + 45 = 102)
        // and the line below holds it there.
        const u32 accuracy = 3u * soldier->cmb + 45u;
        (void)set_ped_accuracy(ped.value(), accuracy < 100 ? accuracy : 100);
        crew_first_order(ped.value(), boss, site, guards, row);
        if (const std::optional<u32> marker = add_crew_marker(ctx.context, s.crew_markers, s.colour, ped.value(),
                                                              soldier->name))
            s.crew_blips.push_back(*marker);
        out.crew.push_back({m.id, handle.value()});
    }
    return out;
}

} // namespace

// Gets everything ready first and changes the job last. While models are missing it returns with
// the job still led, so the next tick comes back here; clearing op->led, on success or on giving
// up, is what ends the retries.
void led_job_setup(const CallCtx& ctx, ModState& s, const LedBoss& boss, Notices& notices) {
    // 1. The first waiting led job whose target is near the boss.
    ActiveOp* op = nullptr;
    // A dead boss finds no job, which below has the same effect as having walked away: the wait is
    // dropped and the models go back.
    if (boss.alive)
        for (ActiveOp& candidate : s.active_ops)
            if (candidate.led && candidate.target_pos &&
                distance_sq_2d(candidate.target_pos->x, candidate.target_pos->y, boss.at.x, boss.at.y) <=
                    kLedSetupRadiusM * kLedSetupRadiusM) {
                op = &candidate;
                break;
            }
    if (!op) {
        // Leaving the site forgets the time already waited, so coming back opens a full window
        // again.
        s.led_job_stamp.reset();
        give_back_models(ctx, s);
        return;
    }
    // 2.
    if (!s.led_job_stamp)
        s.led_job_stamp = ctx.now;
    // The stamp was set just above on the first try, so the difference starts at 0 and the first
    // try falls inside the window.
    const bool window_open = ctx.now - *s.led_job_stamp < kLedSetupWindowMs;
    // 3.
    const float sx = op->target_pos ? op->target_pos->x : boss.at.x;
    const float sy = op->target_pos ? op->target_pos->y : boss.at.y;
    const Vec3 site{sx, sy, ground_z_at(sx, sy, boss.at.z)};
    // Crew past the cap are neither looked for nor spawned here, though they stay in op->crew and
    // share the job's outcome.
    const usize crew_n = op->crew.size() < kLedCrewMax ? op->crew.size() : kLedCrewMax;
    // Start minute and first crew id together name the job. Followers are matched by this pair,
    // and the fight finds the job again by it, because a pointer into active_ops would not outlive
    // changes to that list.
    const LedJobRef ref{op->start_min, op->crew.empty() ? 0u : op->crew.front()};

    // 4. Who rides with the boss already, and who is to be spawned.
    Status ready;
    std::vector<MissingMember> missing;
    for (usize i = 0; i < crew_n; ++i) {
        const u32 id = op->crew[i];
        bool present = false;
        for (const Follower& f : s.followers)
            if (f.kind == follower_kind::kLedJobSquad && f.led_job == ref && f.soldier_id == id)
                if (const std::optional<Ped> ped = ped_from_handle(f.ped); ped && entity_alive(*ped))
                    present = true;
        const Soldier* soldier = soldier_of(s, id);
        if (present || !soldier)
            continue;
        const u64 model = pick_crew_model(ctx, soldier->model, id);
        hold_model(s, model);
        Result<bool> loaded = request_model(ctx.context, ctx.now, model);
        // No break here: the loop goes on to request the other members' models, so that they load
        // side by side and not one after another.
        if (loaded.is_error() || !loaded.value())
            ready = Error::model_streaming();
        missing.push_back({id, model});
    }
    // 5. The enemies.
    Enemies enemies;
    // Enemies wait until the crew's models are in. Guards placed earlier would stand there while
    // the set-up returns to wait, and the next try would place more.
    if (ready.is_ok()) {
        if (op->kind == kGangBaseRaid) {
            const std::vector<Ped> gang = scan_gang_members(ctx, s, site, kLedGangScanRadiusM);
            // One gang member isn't enough for a fight: with a single one found the job gets
            // placed guards, with two or more the gang itself is the enemy.
            if (gang.size() >= 2) {
                enemies.real = true;
                for (const Ped& member : gang)
                    if (Result<Handle> h = script_handle(member); h.is_ok()) {
                        enemies.peds.push_back(h.value());
                        if (const std::optional<u32> blip = add_enemy_blip(ctx.context, member))
                            enemies.blips.push_back(*blip);
                    }
            }
        }
        if (!enemies.real)
            ready = place_guards(ctx, s, *op, boss, site, window_open, enemies);
    }
    // 6.
    if (ready.is_error()) {
        // Inside the window an error just means another try. After it the same error gives the job
        // up for the boss: it stays in active_ops, no longer led and without its blip.
        if (window_open) {
            log_fmt("vellmark: led job not set up yet ({:?}), trying again", ready.error());
            return;
        }
        log_fmt("vellmark: led job could not start here: {:?}", ready.error());
        s.led_job_stamp.reset();
        give_back_models(ctx, s);
        op->led = false;
        if (op->blip)
            (void)remove_blip(ctx.context, *op->blip);
        op->blip.reset();
        notices.notify("Your crew couldn't set up here; they'll do the job without you.");
        return;
    }
    // 7.
    const bool guards = !enemies.real;
    Gathered gathered = gather_crew(ctx, s, *op, boss, site, guards, missing);
    // After gather_crew, which still spawns from these models.
    give_back_models(ctx, s);
    // 8.
    const std::string_view kind = job_kind_name(op->kind);
    log_fmt("vellmark: led {} at ({:.0}, {:.0}): {} enemies ({}), {} crew", kind, site.x, site.y, enemies.peds.size(),
            guards ? "placed guards" : "the base's own gang", gathered.crew.size());
    // 9.
    s.led_job_stamp.reset();
    if (op->blip)
        (void)remove_blip(ctx.context, *op->blip);
    op->blip.reset();
    // The job is now in the fight's hands. It stays in active_ops until the fight ends, but no
    // longer led, so that the search at the top cannot set it up a second time.
    op->led = false;
    s.talk.last_enemy_count.reset();
    s.talk.last_crew_count.reset();
    if (!guards && !gathered.crew.empty()) {
        const std::vector<NamedValue<Handle>> names = crew_names_for_ids(s.soldiers, gathered.crew);
        (void)crew_follow_line(ctx.context, ctx.now, s.talk, s.speech, CrewVoice{names[0].name, names[0].value},
                               gathered.crew.size());
    }
    LedJob job;
    job.enemies = enemies.peds;
    job.enemy_blips = enemies.blips;
    job.crew = gathered.crew;
    if (Result<u32> health = script_health(boss.ped); health.is_ok())
        job.boss_health = {1, health.value()};
    job.op_start_min = ref.start_min;
    job.op_first_crew_id = ref.first_crew_id;
    job.setup_ms = ctx.now;
    job.site = site;
    // Below zero means no reading yet. The fight compares sums only from 0 up, so its first tick
    // cannot take the missing value for a loss of health.
    job.enemy_health = -1;
    job.real = !guards;
    // Guards make the fight count as begun at once; against the base's own gang the fight code
    // waits for a first sign.
    job.engaged = guards;
    job.guard_group = enemies.guard_group;
    // Counted before the job is moved into the state; job must not be read after that, and the
    // texts below still need both numbers.
    const usize enemy_n = job.enemies.size();
    const usize crew_count = job.crew.size();
    s.led_job = static_cast<LedJob&&>(job);
    ops_log_push(s, format("[LEAD] {} started: {} {}", kind, enemy_n, guards ? "guards" : "gang members"));
    if (guards)
        notices.subtitle(format("{}: {} armed guards. Your crew is with you - take them down!", kind, enemy_n),
                         kSetupSubtitleMs);
    else
        notices.subtitle(format("{}: {} of your crew are with you and follow your lead. {} gang members here (red): "
                                "start it when you're ready. Nothing happens in {} min and they leave.",
                                kind, crew_count, enemy_n, kCallOffMinutes),
                         kSetupSubtitleMs);
}

// Chooses the half by whether a job is stored. When the boss or his position cannot be read it
// returns before touching the state, so a running job is still there next tick.
void run_led_job(const CallCtx& ctx, ModStateCell& cell, u64 now) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return;
    Result<Vec3> at = ped_position(*boss);
    if (at.is_error())
        return;
    const LedBoss view{*boss, at.value(), entity_alive(*boss)};
    const CallCtx run{ctx.context, now};
    Notices notices;
    {
        auto s = cell.borrow();
        // The job is taken out of the state for the run. led_job_fight puts it back if the fight
        // goes on, so a job that isn't put back is over. Code called meanwhile sees no led job in
        // the state.
        std::optional<LedJob> job = static_cast<std::optional<LedJob>&&>(s->led_job);
        s->led_job.reset();
        if (job)
            led_job_fight(run, *s, view, static_cast<LedJob&&>(*job), notices);
        else
            led_job_setup(run, *s, view, notices);
    }
    // Shown after the block above has closed and the borrow of the state has ended; until then the
    // notices are just collected.
    show_notices(notices);
}

} // namespace ormel
