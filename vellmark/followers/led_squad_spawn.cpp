// The led job's squad: the job's soldiers appear around the boss and ride with him to the
// target as followers, once their models have streamed in (a few short retries).
#include "vellmark/followers/led_squad_spawn.h"

#include <vector>

#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/game/inventory/weapons.h"
#include "ormel/schedule.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_model_pick.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/follower_upkeep.h"
#include "vellmark/followers/followers.h"
#include "vellmark/crew/ground.h"
#include "vellmark/jobs/led_job_rules.h"
#include "vellmark/state/notices.h"

namespace ormel {

namespace {

constexpr u64 kSquadRetryMs = 250;
// Attempts below 20 may ask for another try and attempt 20 spawns regardless, so a squad started
// at attempt 0 waits about 5 seconds at most (20 times 250 ms).
constexpr u32 kSquadRetries = 20;
constexpr u32 kSquadRounds = 300;
constexpr u64 kSquadSlotFirst = 3;
constexpr u64 kSquadSlotLast = 63;

// The requests stay out between the tries and go back once the squad has spawned or its
// job is gone (and at unload, with the led job's site).
void give_back(const CallCtx& ctx, std::vector<u64>& models) {
    for (u64 model : models)
        release_model(ctx.context, model);
    models.clear();
}

// Lists a model once, however many soldiers share it or tries pick it again, so that give_back
// releases it once.
void hold(std::vector<u64>& models, u64 model) {
    for (u64 m : models)
        if (m == model)
            return;
    models.push_back(model);
}

// Takes the lowest unused slot: with 3, 4 and 6 taken it answers 5. When 3 to 63 are all taken it
// answers 3 again, and that place is then shared.
u64 free_squad_slot(const ModState& s) {
    for (u64 slot = kSquadSlotFirst; slot <= kSquadSlotLast; ++slot) {
        bool taken = false;
        for (const Follower& f : s.followers)
            taken = taken || f.slot == slot;
        if (!taken)
            return slot;
    }
    return kSquadSlotFirst;
}

// Declared ahead because the retry task calls it and it schedules the retry task in turn.
void squad_attempt(const CallCtx& ctx, const SharedModState& shared, LedJobRef job, const std::vector<u32>& squad,
                   u32 attempt);

// Carries its own copy of the squad and the shared state, since it runs from a timer after the
// scheduling call has returned. It fires once and stops; a further wait is a new task with the
// attempt raised by one.
struct SquadRetryTask {
    SharedModState state;
    LedJobRef job;
    std::vector<u32> squad;
    u32 attempt = 0;

    TimerAnswer operator()(const CallCtx& ctx, u64 now) {
        squad_attempt(CallCtx{ctx.context, now}, state, job, squad, attempt + 1);
        return TimerAnswer::stop();
    }
};

struct NewMember {
    u32 id = 0;
    u64 model = 0;
};

// One try at bringing the squad in: check that the boss and the job are still there, work out who
// is missing, request their models, then either ask for a retry or spawn. Everything is worked out
// afresh on each try, because the roster, the followers and the boss's position may have changed
// since the last one.
void squad_attempt(const CallCtx& ctx, const SharedModState& shared, LedJobRef job, const std::vector<u32>& squad,
                   u32 attempt) {
    Notices notices;
    // Carries the decision out of the block below, so that the notices are shown and the timer is
    // scheduled only after the borrow of the mod state has ended.
    bool retry = false;
    {
        auto borrowed = shared.cell().borrow();
        ModState& s = *borrowed;
        const std::optional<Ped> boss = player_ped();
        Result<Vec3> at = boss ? ped_position(*boss) : Result<Vec3>(Error::not_in_game());
        Result<float> heading = boss ? ped_heading(*boss) : Result<float>(Error::not_in_game());
        bool waiting = false;
        // The job is found again by start minute and first crew id, with 0 for an empty crew, the
        // same pair that ref_of in led_squad.cpp builds. Both places must agree, or the squad
        // would be let go as belonging to no waiting job.
        for (const ActiveOp& op : s.active_ops)
            waiting = waiting || (op.led && op.start_min == job.start_min &&
                                  (op.crew.empty() ? 0u : op.crew.front()) == job.first_crew_id);
        if (!boss || at.is_error() || heading.is_error() || !waiting) {
            give_back(ctx, s.led_squad_models);
            return;
        }
        std::vector<NewMember> members;
        for (u32 id : squad) {
            bool following = false;
            for (const Follower& f : s.followers)
                following = following || f.soldier_id == id;
            const Soldier* soldier = nullptr;
            for (const Soldier& candidate : s.soldiers)
                if (candidate.id == id)
                    soldier = &candidate;
            // Soldiers who already follow the boss are passed over, so calling this again for the
            // same job doesn't give them a second ped; ids no longer on the roster are dropped as
            // well.
            if (following || !soldier)
                continue;
            const u64 k = members.size();
            members.push_back({id, pick_crew_model(ctx, soldier->model, k + id)});
            // Noted before the request is made, so that give_back covers it even if the job ends
            // between two tries.
            hold(s.led_squad_models, members.back().model);
        }
        bool streaming = false;
        // Requests every model on each try instead of stopping at the first missing one, so they
        // stream in side by side. A failed request counts as still streaming and is tried again.
        for (const NewMember& m : members) {
            Result<bool> loaded = request_model(ctx.context, ctx.now, m.model);
            streaming = streaming || loaded.is_error() || !loaded.value();
        }
        if (streaming && attempt < kSquadRetries) {
            retry = true;
        } else {
            u64 spawned = 0;
            for (const NewMember& m : members) {
                const Soldier* soldier = nullptr;
                for (const Soldier& candidate : s.soldiers)
                    if (candidate.id == m.id)
                        soldier = &candidate;
                if (!soldier)
                    continue;
                // Looked up for each member in turn: the one before is already in the followers
                // list, so its slot counts as taken.
                const u64 slot = free_squad_slot(s);
                const FormationOffset offset = follower_offset(slot);
                const PlanePoint p = turned_around({at.value().x, at.value().y}, {offset.x, offset.y}, heading.value());
                const Vec3 where{p.x, p.y, ground_z_at(p.x, p.y, at.value().z)};
                Result<Ped> ped = spawn_ped(ctx.context, ctx.now, m.model, where, heading.value());
                Result<Handle> handle = ped.is_ok() ? script_handle(ped.value()) : Result<Handle>(ped.error());
                // A follower is stored by its script handle, so a ped that has none can't be
                // tracked and is removed again instead of being left in the world. The rest of the
                // squad still spawns.
                if (handle.is_error()) {
                    if (ped.is_ok())
                        (void)remove_entity(ped.value());
                    log_fmt("vellmark: led squad {} spawn failed: {:?}", m.id, handle.error());
                    continue;
                }
                (void)join_player_group(ctx.context, ped.value());
                (void)set_ped_combat_ready(ctx.context, ped.value());
                (void)hold_ped_to_orders(ctx.context, ped.value());
                // Combat 5 gives 60 and combat 18 gives 99; from 19 on (102) the cap of 100 holds.
                const u32 accuracy = 3u * soldier->cmb + 45u;
                (void)set_ped_accuracy(ped.value(), accuracy < 100 ? accuracy : 100);
                if (std::optional<u32> weapon = crew_weapon_for_tier(soldier->cmb, s.upgrades[0]))
                    (void)give_weapon(ctx.context, ctx.now, ped.value(), *weapon, kSquadRounds);
                Follower f;
                f.kind = follower_kind::kLedJobSquad;
                f.led_job = job;
                f.marker = add_crew_marker(ctx.context, s.crew_markers, s.colour, ped.value(), soldier->name);
                f.ped = handle.value();
                f.slot = slot;
                f.soldier_id = m.id;
                s.followers.push_back(f);
                ++spawned;
            }
            // The peds keep their models loaded; the requests are no longer needed.
            give_back(ctx, s.led_squad_models);
            log_fmt("vellmark: led job squad: {} soldier(s) travel with the boss", spawned);
            // Runs the followers' update in the same pass when somebody spawned; the notices
            // handed to it are shown once the borrow is over.
            if (spawned)
                update_followers(ctx, s, ctx.now, notices);
        }
    }
    show_notices(notices);
    if (retry) {
        auto c = ctx.context.borrow();
        // Passes the current attempt number, not the next one: the task adds the one itself when
        // it fires.
        schedule_timer(c->schedule, ctx.now + kSquadRetryMs, TimerTask(SquadRetryTask{shared, job, squad, attempt}));
    }
}

} // namespace

// The attempt is normally 0 for the full wait; 20 or more spawns at once with no retry.
void spawn_led_job_squad(const CallCtx& ctx, const SharedModState& state, u64 op_start_min, u32 first_crew_id,
                         std::vector<u32> squad, u32 attempt) {
    squad_attempt(ctx, state, LedJobRef{op_start_min, first_crew_id}, squad, attempt);
}

} // namespace ormel
