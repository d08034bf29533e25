/*
 * Answers questions about the running game by reading its memory and calling its functions and
 * script commands, and writes wanted levels and group relations back. The radius queries walk the
 * live entity pools, and peds_near filters the list that entities_in_radius has already sorted.
 * Functions that start from a ped or entity first check it or turn it into a handle, and pass a
 * failure on through TRY. Nothing is cached here, so a repeated call reads the game again.
 */
#include "ormel/game/world/world_queries.h"

#include <algorithm>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/game_data.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/world/screen_text.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PlayerRecordFn = u64(ORMEL_MSABI*)(u32 ped_id);
using SetWantedFn = void(ORMEL_MSABI*)(u64 ped, u32 level, u32, u32, u32);
using GroupKnownFn = u64(ORMEL_MSABI*)(u32 group_hash);

} // namespace

bool relationship_group_known(u32 group) {
    return game_function<GroupKnownFn>(gb::kFnRelationshipGroupKnown)(group) != 0;
}

Result<std::vector<Entity>> entities_in_radius(EntityKind kind, const Vec3& center, float radius) {
    // Written as a negation because a comparison with NaN is false, so NaN is refused along with
    // negative values; `radius < 0` would let it through.
    if (!(radius >= 0.0f))
        return Error::invalid_argument("the radius must be >= 0");
    struct Near {
        float distance;
        Entity entity;
    };
    std::vector<Near> found;
    // A value past the last kind gives an empty list, not an error, and is stopped before pool_of
    // sees it.
    if (static_cast<u8>(kind) > static_cast<u8>(EntityKind::Building))
        return std::vector<Entity>();
    for (u64 object : pool_live_entities(pool_of(kind))) {
        const std::optional<Entity> e = entity_of_object(kind, object);
        if (!e)
            continue;
        const Vec3 p = object_position(object);
        const float d = math::distance(p, center);
        if (d <= radius)
            found.push_back({d, *e});
    }
    // The distance is stored beside the entity so the sort need not measure again, and stability
    // is what keeps pool order for equal distances.
    std::stable_sort(found.begin(), found.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<Entity> out;
    out.reserve(found.size());
    for (const Near& n : found)
        out.push_back(n.entity);
    return out;
}

Result<std::vector<Ped>> peds_near(const Vec3& center, float radius) {
    const std::vector<Entity> near = TRY(entities_in_radius(EntityKind::Ped, center, radius));
    const u64 player = game_data_u64(gb::kPlayerPedPointer);
    std::vector<Ped> out;
    for (const Entity& e : near) {
        if (e.object == player)
            continue;
        if (std::optional<Ped> p = Ped::of_object(e.object))
            out.push_back(*p);
    }
    return out;
}

Result<Interior> entity_interior(const Entity& entity) {
    const Handle handle = TRY(script_handle(entity));
    CommandArgs args;
    args.push(handle);
    const u32 id = call_command_at(gb::kCmdEntityInterior, args, 1).u32_at(0);
    // Id 0 counts as outside, so `inside` follows from the id and the two can't disagree.
    return Interior{id != 0, id};
}

void VehicleModelEntry::fmt_display(TextSink& sink) const {
    if (!second.empty()) {
        if (!name.empty())
            format_to(sink, "{} {}", second, name);
        else
            format_to(sink, "{} (0x{:016x})", second, model_hash);
    } else if (!name.empty()) {
        sink.put(name);
    } else {
        // Padded to 16 digits: hash 0x1f prints as 0x000000000000001f.
        format_to(sink, "0x{:016x}", model_hash);
    }
}

bool vehicle_model_entry_order(const VehicleModelEntry& a, const VehicleModelEntry& b) {
    // Past this test both entries are named or both are unnamed; two unnamed ones tie on the name
    // and fall to the hash. Identical entries give false both ways, as std::sort needs.
    if (a.name.empty() != b.name.empty())
        return !a.name.empty();
    if (int c = compare_ascii_lowercase(a.second, b.second); c != 0)
        return c < 0;
    if (int c = compare_ascii_lowercase(a.name, b.name); c != 0)
        return c < 0;
    return a.model_hash < b.model_hash;
}

std::vector<VehicleModelEntry> list_vehicle_models() {
    std::vector<VehicleModelEntry> out;
    for (u64 info : pool_live_entities(kModelInfoPool)) {
        if ((game_read<u8>(info + gb::kModelInfoKindField) & gb::kModelKindMask) != gb::kModelKindVehicle)
            continue;
        VehicleModelEntry e;
        e.model_hash = game_read<u64>(info + gb::kModelInfoHashField);
        // A label without text leaves the string empty, so the entry stays in the list and shows
        // its other text or its hash.
        e.name = game_text_label(game_read<u32>(info + gb::kModelInfoNameLabelField)).value_or(std::string());
        e.second = game_text_label(game_read<u32>(info + gb::kModelInfoSecondLabelField)).value_or(std::string());
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), vehicle_model_entry_order);
    return out;
}

Result<u32> wanted_level(const Ped& ped) {
    TRY(check_reference(ped));
    const u32 id = game_read<u32>(ped.object() + gb::kObjectIdField);
    const u64 record = game_function<PlayerRecordFn>(gb::kFnPlayerRecordOfId)(id);
    // The record's field is read next, so anything but an address counts as none.
    if (!game_address_ok(record))
        return 0u;
    const i32 level = game_read<i32>(record + gb::kPlayerRecordWantedField);
    // Tested before the cast, which would turn -1 into 4294967295. At the other end the value is
    // cut to the maximum, so 9 comes back as 6.
    if (level < 0)
        return 0u;
    return level > static_cast<i32>(gb::kWantedLevelMax) ? gb::kWantedLevelMax : static_cast<u32>(level);
}

Status set_wanted_level(const Ped& ped, u32 level) {
    if (level > gb::kWantedLevelMax)
        return Error::invalid_argument("the highest wanted level is 6");
    TRY(check_reference(ped));
    game_function<SetWantedFn>(gb::kFnSetWantedLevel)(ped.object(), level, 1, 1, 1);
    return {};
}

Result<u8> criminal_status_tier(ModCell& context) {
    // The values are tried in array order. One that holds kCriminalStatusNext passes the question
    // on, a known tier answers with its index plus one (index 0 gives 1), and an unknown number is
    // refused without a look at the later values.
    for (u32 value : gb::kCriminalStatusValues) {
        const i32 raw = TRY(read_profile_stat(context, value));
        if (raw == gb::kCriminalStatusNext)
            continue;
        for (u8 tier = 0; tier < gb::kCriminalStatusTiers.size(); ++tier)
            if (gb::kCriminalStatusTiers[tier] == raw)
                return static_cast<u8>(tier + 1);
        return Error::refused("unexpected criminal status tier");
    }
    return Error::not_found();
}

Status set_group_relation(u32 group_a, u32 group_b, u32 relation) {
    // Both groups are checked before the command is sent, so an unknown one changes nothing.
    if (!relationship_group_known(group_a) || !relationship_group_known(group_b))
        return Error::not_found();
    CommandArgs args;
    args.push_u32(relation).push_hash(group_a).push_hash(group_b);
    call_command_at(gb::kCmdSetGroupRelation, args, 0);
    return {};
}

Status set_relation_with_player_group(u32 group) {
    // One call sets one direction, so the pair is needed; if the first fails, the second isn't
    // sent.
    TRY(set_group_relation(group, gb::kPlayerGroup, gb::kHostileRelation));
    return set_group_relation(gb::kPlayerGroup, group, gb::kHostileRelation);
}

// Undoes set_relation_with_player_group by writing the neutral value both ways; no earlier
// relation is saved or looked up.
Status clear_relation_with_player_group(u32 group) {
    TRY(set_group_relation(group, gb::kPlayerGroup, gb::kNeutralRelation));
    return set_group_relation(gb::kPlayerGroup, group, gb::kNeutralRelation);
}

} // namespace ormel
