/*
 * Gives other parts of the mod shared operations on its state and on the game's entities. The
 * state helpers keep the Ops Log and the fallen list within their limits and measure distances.
 * The entity helpers go through script handles, game commands and reference checks, and turn most
 * failures into a plain answer such as false or none. One list of held peds gathers every place in
 * the state that keeps one, and the membership test is built on it.
 */
#include "vellmark/core/mod_helpers.h"

#include <algorithm>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel/game/world/blips.h"
#include "vellmark/investments/gang_colours.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/vehicles.h"

#include "vellmark/core/job_tables.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

// Newest first: the line goes in at the front, so cutting the list to its limit drops the oldest
// from the back.
void ops_log_push(ModState& state, std::string_view text) {
    auto& log = state.ops_log;
    log.insert(log.begin(), std::string(text));
    if (log.size() > kOpsLogMax)
        log.resize(kOpsLogMax);
}

u32 target_distance_m(const ModState& state, u8 target) {
    if (!state.player_pos)
        return kUnknownDistanceM;
    float tx, ty;
    // A known district wins; only a target without one falls through to the waypoint.
    if (const District* d = district_of(target)) {
        tx = d->x;
        ty = d->y;
    } else if (state.waypoint) {
        tx = state.waypoint->x;
        ty = state.waypoint->y;
    } else {
        return kUnknownDistanceM;
    }
    const float dx = tx - state.player_pos->x;
    const float dy = ty - state.player_pos->y;
    const float d2 = dx * dx + dy * dy;
    // A position that is not a number, or so far out that the square overflows, is
    // not a distance: it counts as unknown rather than as 0 m.
    if (!math::finite(d2))
        return kUnknownDistanceM;
    // Stays 0 when both ends coincide, which also keeps the steps below from dividing by zero.
    float r = 0;
    // No square root without the C runtime: 30 Newton steps settle any finite d2.
    if (d2 > 0) {
        // At 10 km d2 is 1e8 and the start 5e7; each step about halves that until it nears 10000,
        // then closes in quickly.
        r = d2 <= 1 ? 1.0f : d2 / 2;
        for (int i = 0; i < 30; ++i)
            r = (d2 / r + r) / 2;
    }
    if (!math::finite(r))
        return kUnknownDistanceM;
    if (r <= 0)
        return 0;
    // As a float this literal is 4294967296, so anything below it fits a u32 and the cast is
    // defined. The cast drops the fraction: 12.9 becomes 12.
    if (r >= 4294967295.0f)
        return 4294967295u;
    return static_cast<u32>(r);
}

void add_fallen_veteran(ModState& state, std::string_view name, bool elite, u32 jobs) {
    if (!elite && jobs < 3)
        return;
    state.fallen.emplace_back(name);
    // The size check keeps the iterator arithmetic inside the list. With 7 names, the range from
    // the start to the sixth from the end is just the oldest one.
    if (state.fallen.size() > kFallenMax)
        state.fallen.erase(state.fallen.begin(), state.fallen.end() - kFallenMax);
}

std::optional<Soldier> clone_soldier(const Soldier* soldier) {
    if (!soldier)
        return std::nullopt;
    return *soldier;
}

Status join_player_group(ModCell& context, const Ped& ped) {
    TRY(set_ped_relationship_group(ped, game_build::kPlayerGroup));
    Result<Handle> handle = script_handle(ped);
    // The relationship group is already set here, so a ped without a script handle counts as
    // success with the second step left out.
    if (handle.is_error())
        return {};
    CommandArgs args;
    args.push(handle.value()).push_hash(game_build::kPlayerGroup);
    if (!call_command_by_hash(context, game_build::kHashSetPedDefaultGroup, args, 0).found)
        return Error::not_found();
    return {};
}

bool ped_query_is_human(ModCell& context, const Ped& ped) {
    Result<Handle> handle = script_handle(ped);
    if (handle.is_error())
        return false;
    CommandArgs args;
    args.push(handle.value());
    const CommandAnswer answer = call_command_by_hash(context, game_build::kHashPedIsHuman, args, 1);
    return !answer.found || answer.results.bool_at(0);
}

// Checks the reference first, since the later reads need the object to be the one it was made for.
// For a ped the life state can only rule it out; being alive still needs a readable health of 1 or
// more, so a failed health query means not alive.
bool entity_alive(const Entity& entity) {
    if (check_reference(entity).is_error())
        return false;
    if (entity.kind == EntityKind::Ped) {
        std::optional<Ped> ped = Ped::of_object(entity.object);
        // The life state is consulted only when the ped found at the object carries the same
        // handle as the entity.
        if (ped && ped->handle() == entity.handle) {
            Result<LifeState> life = ped_life_state(*ped);
            // Dying or dead; a failed query leaves it to the health.
            if (!life.is_error() && (life.value().state_class == 2 || life.value().state_class == 3))
                return false;
        }
    }
    Result<u32> health = script_health(entity);
    return !health.is_error() && health.value() >= 1;
}

std::optional<u32> add_crew_marker(ModCell& context, bool markers_on, u8 gang_colour, const Ped& ped,
                                   std::string_view name) {
    if (!markers_on)
        return std::nullopt;
    Result<u32> blip = add_ped_blip(context, game_build::kCrewMarkerSprite, ped);
    if (blip.is_error())
        return std::nullopt;
    // Paint and name only what the game still holds; the marker stands either way.
    (void)set_blip_colour(blip.value(), gang_blip_colour(gang_colour));
    (void)set_blip_name(blip.value(), name);
    return blip.value();
}

// The handle comparison comes first and needs no valid reference. The model is read only after the
// reference check, and an unknown model counts as neither character.
bool is_boss_or_partner(const Entity& entity, const std::optional<Handle>& player_handle) {
    if (player_handle) {
        Result<Handle> handle = script_handle(entity);
        if (!handle.is_error() && handle.value() == *player_handle)
            return true;
    }
    if (check_reference(entity).is_error())
        return false;
    const std::optional<u64> model = entity_model(entity);
    return model && (*model == game_build::kJasonModel || *model == game_build::kLuciaModel);
}

std::vector<Handle> peds_held_by_mod(const ModState& s) {
    std::vector<Handle> out;
    // An estimate: it leaves out the led job and the meeting and counts vehicles without a driver.
    // The vector grows where needed.
    out.reserve(s.followers.size() + s.recruited_peds.size() + s.spawned_soldiers.size() + s.vehicles.size());
    for (const Follower& f : s.followers)
        out.push_back(f.ped);
    if (s.led_job) {
        for (const CrewPed& c : s.led_job->crew)
            out.push_back(c.ped);
        out.insert(out.end(), s.led_job->enemies.begin(), s.led_job->enemies.end());
    }
    for (const CalledVehicle& v : s.vehicles)
        if (v.driver)
            out.push_back(*v.driver);
    if (s.meeting) {
        if (s.meeting->driver)
            out.push_back(*s.meeting->driver);
        for (const SeatedManager& m : s.meeting->seated)
            out.push_back(m.ped);
    }
    // Nothing removes duplicates, so a ped kept in two places appears twice; a membership test
    // isn't affected.
    out.insert(out.end(), s.recruited_peds.begin(), s.recruited_peds.end());
    for (const SpawnedSoldier& x : s.spawned_soldiers)
        out.push_back(x.ped);
    return out;
}

// Gathers the whole list anew on each call, so a loop over many peds is cheaper with one list from
// peds_held_by_mod.
bool ped_held_by_mod(const ModState& s, const Handle& ped) {
    const std::vector<Handle> held = peds_held_by_mod(s);
    return std::find(held.begin(), held.end(), ped) != held.end();
}

} // namespace ormel
