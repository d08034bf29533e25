/*
 * Picks gang members out of the peds near a point and keeps a bounded list of places where gangs
 * were seen. A fixed list of model types is the seed: such a ped stores its relationship group in
 * the mod state, and peds of other models then count through that group. Learned groups outlive
 * the call, so one scan widens the next ones. Hangouts are a separate list in the same state,
 * limited by spacing and by number.
 */
#include "vellmark/crew/gang_scan.h"

#include <algorithm>

#include "ormel-rt/engine/command_hash.h"
#include "ormel-rt/game_build/world.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/recruit_scan.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr float kHangoutSpacingSq = 14400.0f; // 120 m

// The model types of the game's gang peds.
constexpr u64 kGangTypes[] = {0x724ABB11BF7F968F, 0xB71CA950F8EADFE5, 0xC6781EFA67D2DAE7, 0x99AAB817C549B47E,
                              0xDB2B16EA614DF668, 0xA7612A347C55134D, 0xBD770653856867A6};

// Groups that are never a gang's, however their peds look.
constexpr u32 kNeverGangGroups[] = {
    joaat_lower("PLAYER"),         joaat_lower("CIVMALE"),          joaat_lower("CIVFEMALE"), joaat_lower("COP"),
    joaat_lower("SECURITY_GUARD"), joaat_lower("PRIVATE_SECURITY"), joaat_lower("FIREMAN"),   joaat_lower("MEDIC"),
    joaat_lower("ARMY"),           joaat_lower("NO_RELATIONSHIP"),  joaat_lower("SPECIAL"),   joaat_lower("MISSION"),
    joaat_lower("AMBIENT_ANIMAL"), joaat_lower("WILD_ANIMAL"),      joaat_lower("DEER"),      joaat_lower("SHARK"),
};

// T is deduced from both arguments, so the value must have exactly the list's element type or the
// call won't compile.
template <typename T, usize N>
bool one_of(const T (&list)[N], T value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

} // namespace

std::vector<Ped> scan_gang_members(const CallCtx& ctx, ModState& s, const Vec3& centre, float radius) {
    std::optional<Handle> boss;
    if (std::optional<Ped> p = player_ped())
        if (Result<Handle> h = script_handle(*p); h.is_ok())
            boss = h.value();
    const std::optional<Handle> partner = query_partner_ped(ctx.context);
    std::vector<Ped> found;
    Result<std::vector<Ped>> near = peds_near(centre, radius);
    if (near.is_error())
        return found;
    const std::vector<Handle> ours = peds_held_by_mod(s);
    for (const Ped& ped : near.value()) {
        Result<Handle> handle = script_handle(ped);
        if (handle.is_error())
            continue;
        const Handle& h = handle.value();
        if (!entity_alive(ped) || (boss && h == *boss) || (partner && h == *partner))
            continue;
        // A model that can't be read becomes 0, which is not in the list, so such a ped can still
        // count through its group.
        const bool gang_type = one_of(kGangTypes, entity_model(ped).value_or(0));
        const GroupAnswer g = ped_relationship_group(ctx.context, ped);
        // A gang-typed ped teaches its group, unless the group is never a gang's.
        if (gang_type && g.found && !one_of(kNeverGangGroups, g.group) && g.group != game_build::kPlayerGroup &&
            std::find(s.gang_groups.begin(), s.gang_groups.end(), g.group) == s.gang_groups.end() &&
            s.gang_groups.size() < kGangGroupsMax) {
            s.gang_groups.push_back(g.group);
            log_fmt("vellmark: gang relationship group {:#x} learned", g.group);
        }
        // Peds the mod holds are dropped only here, after the learning step, so one with a gang
        // type still teaches its group without being returned.
        if (std::find(ours.begin(), ours.end(), h) != ours.end() || !g.found || g.group == game_build::kPlayerGroup)
            continue;
        // The type alone is enough: a gang-typed ped in one of the never-gang groups is returned,
        // though it taught nothing.
        if (gang_type || std::find(s.gang_groups.begin(), s.gang_groups.end(), g.group) != s.gang_groups.end())
            found.push_back(ped);
    }
    return found;
}

bool note_gang_hangout(ModState& s, float x, float y) {
    for (const MapPoint& p : s.hangouts) {
        const float dx = p.x - x, dy = p.y - y;
        // Squares are compared, so no root is needed. From (0, 0) to (72, 96) is 5184 + 9216 =
        // 14400, exactly 120 m, and is refused.
        if (dx * dx + dy * dy <= kHangoutSpacingSq)
            return false;
    }
    // Runs after the spacing test, so a refused point pushes nothing out. New points go to the
    // back, which keeps the oldest in front.
    if (s.hangouts.size() >= kHangoutsMax)
        s.hangouts.erase(s.hangouts.begin());
    s.hangouts.push_back({x, y});
    return true;
}

} // namespace ormel
