// What a led job leaves on site, given back: the enemy and crew blips, the placed guards
// and their group's hostility, at unload the live crew, otherwise the crew let go to
// wander off.
#include "vellmark/jobs/led_job_site.h"

#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/led_job.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/jobs/led_job.h"

namespace ormel {

std::vector<u32> clear_led_job_site(const CallCtx& ctx, ModState& s, LedJob& job, bool unload) {
    for (u32 blip : job.enemy_blips)
        (void)remove_blip(ctx.context, blip);
    job.enemy_blips.clear();
    for (u32 blip : s.crew_blips)
        (void)remove_blip(ctx.context, blip);
    s.crew_blips.clear();
    // The guards were placed for this job alone: at every end they go, and their group
    // stops being hostile to the player's.
    if (!job.real)
        for (const Handle& h : job.enemies)
            if (const std::optional<Ped> guard = ped_from_handle(h))
                (void)remove_entity(*guard);
    job.enemies.clear();
    if (job.guard_group)
        (void)clear_relation_with_player_group(*job.guard_group);
    job.guard_group.reset();
    std::vector<u32> dead;
    for (const CrewPed& member : job.crew) {
        const std::optional<Ped> ped = ped_from_handle(member.ped);
        if (!ped)
            continue;
        if (!entity_alive(*ped)) {
            dead.push_back(member.soldier_id);
        } else if (unload) {
            (void)remove_entity(*ped);
        } else {
            (void)release_ped_orders(ctx.context, *ped);
            (void)cancel_ped_tasks(*ped);
            (void)task_wander(*ped);
        }
    }
    job.crew.clear();
    if (unload) {
        // A set-up or a squad still waiting for its models when the mod goes.
        for (std::vector<u64>* held : {&s.led_setup_models, &s.led_squad_models}) {
            for (u64 model : *held)
                release_model(ctx.context, model);
            held->clear();
        }
    }
    return dead;
}

std::vector<NamedValue<Handle>> crew_names_for_ids(std::span<const Soldier> roster, std::span<const CrewPed> crew) {
    std::vector<NamedValue<Handle>> out;
    for (const CrewPed& member : crew) {
        std::string name = "Crew";
        for (const Soldier& soldier : roster)
            if (soldier.id == member.soldier_id)
                name = soldier.name;
        out.push_back({static_cast<std::string&&>(name), member.ped});
    }
    return out;
}

ActiveOp* led_op_of(ModState& s, u64 start_min, u32 first_crew_id) {
    for (ActiveOp& op : s.active_ops)
        if (op.start_min == start_min && (op.crew.empty() ? 0u : op.crew.front()) == first_crew_id)
            return &op;
    return nullptr;
}

std::optional<u32> add_enemy_blip(ModCell& context, const Ped& ped) {
    Result<u32> blip = add_ped_blip(context, game_build::kEnemyBlipSprite, ped);
    if (blip.is_error())
        return std::nullopt;
    (void)set_blip_colour(blip.value(), game_build::kBlipColourRed);
    return blip.value();
}

} // namespace ormel
