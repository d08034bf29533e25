/*
 * Creates, moves, names, colours and removes blips through the game's own functions, and keeps the
 * mod context's list of links that tie a blip to an entity. Callers hold only a blip id;
 * blip_object turns it into the game's object again for each operation, so no blip address is kept
 * between calls. Adding an entity blip creates it at the entity's position and then records a
 * link, and drain_blip_links later walks the links and writes each entity's current position into
 * its blip. The waypoint functions use a separate game object and do not touch the links.
 */
#include "ormel/game/world/blips.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/arguments.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/game_data.h"
#include "ormel/game/world/screen_text.h"

namespace ormel {

namespace gb = game_build;

namespace {

using BlipOfIdFn = u64(ORMEL_MSABI*)(u64 manager, u32 id);
using GameAllocFn = u64(ORMEL_MSABI*)(u64 size);
using CreateBlipFn = u64(ORMEL_MSABI*)(u64 manager, u32 sprite, u64* info_slot);
using DestroyInfoFn = void(ORMEL_MSABI*)(u64 info, u32 one);
using DeleteBlipFn = void(ORMEL_MSABI*)(u64 manager, u64 blip);
using MakeStringFn = void(ORMEL_MSABI*)(u8* string, const char* text, u32 one);
using NameBlipFn = void(ORMEL_MSABI*)(u64 blip, u8* string);
using SetBlipColourFn = void(ORMEL_MSABI*)(u64 blip, u32 colour);
using ReleaseStringFn = void(ORMEL_MSABI*)(u8* string);
using SetWaypointFn = void(ORMEL_MSABI*)(u64 waypoint, const float* position, u64 value, u64 zero);

constexpr const char* kNoBlip = "blip (unknown type, or no free blip)";

// This address doubles as a type mark: add_blip writes it into a new info object, and
// set_blip_position compares against it to recognise position blips.
u64 position_info_methods() { return game_code_address(gb::kPositionBlipInfoMethods); }

// The order is blip, reference check, link: creating the blip runs game code, so the entity is
// checked after it, and a link is recorded only for a reference that still holds.
template <typename T>
Result<u32> add_entity_blip(ModCell& context, u32 sprite, const T& entity, const Vec3& position) {
    const u32 blip = TRY(add_blip(sprite, position));
    if (Status alive = check_reference(entity); alive.is_error()) {
        // The blip exists already; without its entity nobody would ever remove it.
        (void)remove_blip(context, blip);
        // The caller gets the reference error, whatever the removal answered.
        return alive.release_error();
    }
    // The object address, pool handle and kind are stored together because drain_blip_links
    // rebuilds an Entity from them and checks it before it reads a position.
    track_blip(context, {entity.object(), blip, entity.handle(), entity.entity().kind});
    return blip;
}

// Compacts the list in place and keeps its order. kept never runs ahead of i, so a write lands
// only on a slot already read: dropping blip 5 from links for 5, 7, 5, 9 moves 7 and 9 to slots 0
// and 1 and shrinks the list to 2.
void drop_links(ModContext& ctx, u32 blip) {
    usize kept = 0;
    for (usize i = 0; i < ctx.blip_links.size(); ++i)
        if (ctx.blip_links[i].blip != blip)
            ctx.blip_links[kept++] = ctx.blip_links[i];
    ctx.blip_links.resize(kept);
}

} // namespace

std::optional<u64> blip_object(u32 blip) {
    const u64 manager = game_object_at(gb::kBlipManagerPointer);
    if (!manager || blip == 0)
        return std::nullopt;
    const u64 object = game_function<BlipOfIdFn>(gb::kFnBlipOfId)(manager, blip);
    // The answer must pass as an address here, because callers read fields through it without
    // another check.
    if (!game_address_ok(object))
        return std::nullopt;
    return object;
}

Result<u32> add_blip(u32 sprite, const Vec3& position) {
    if (!finite(position))
        return Error::invalid_argument("non-finite position");
    const u64 manager = game_object_at(gb::kBlipManagerPointer);
    if (!manager)
        return Error::not_in_game();
    const u64 info = game_function<GameAllocFn>(gb::kFnGameAlloc)(gb::kPositionBlipInfoBytes);
    if (!game_address_ok(info))
        return Error::refused(kNoBlip);
    // The allocation is filled by hand, and all of it must be in place before the create call. The
    // method table is also what the destroy path below reads back.
    game_write<u64>(info + gb::kBlipInfoMethodsField, position_info_methods());
    game_write<u16>(info + gb::kBlipInfoTagField, gb::kPositionBlipInfoTag);
    game_write<float>(info + gb::kBlipInfoPositionField, position.x);
    game_write<float>(info + gb::kBlipInfoPositionField + 4, position.y);
    game_write<float>(info + gb::kBlipInfoPositionField + 8, position.z);
    game_write<u32>(info + gb::kBlipInfoTailField, 0);

    // The game gets the address of slot, and the slot's value afterwards tells who owns the info:
    // changed means the game took it, unchanged means it is still ours to destroy.
    u64 slot = info;
    const u64 blip = game_function<CreateBlipFn>(gb::kFnCreateBlip)(manager, sprite, &slot);
    // This comes before the blip is checked, so that an info the game did not take is also
    // destroyed on the refused path.
    if (slot == info) {
        const u64 methods = game_read<u64>(info + gb::kBlipInfoMethodsField);
        reinterpret_cast<DestroyInfoFn>(game_read<u64>(methods + gb::kBlipInfoDestroyMethod))(info, 1);
    }
    if (!game_address_ok(blip))
        return Error::refused(kNoBlip);
    return game_read<u32>(blip + gb::kBlipIdField);
}

// The position is read first, so a failed read returns before any blip exists.
Result<u32> add_ped_blip(ModCell& context, u32 sprite, const Ped& ped) {
    const Vec3 position = TRY(ped_position(ped));
    return add_entity_blip(context, sprite, ped, position);
}

Result<u32> add_vehicle_blip(ModCell& context, u32 sprite, const Vehicle& vehicle) {
    const Vec3 position = TRY(vehicle_position(vehicle));
    return add_entity_blip(context, sprite, vehicle, position);
}

void track_blip(ModCell& context, const BlipLink& link) {
    auto ctx = context.borrow();
    // Older links of this id go first, so one pass of the drain does not move the blip to two
    // entities.
    drop_links(*ctx, link.blip);
    ctx->blip_links.push_back(link);
}

// The error and false mean different things to drain_blip_links: it keeps the link on an error and
// drops it on false.
Result<bool> set_blip_position(u32 blip, const Vec3& position) {
    if (!finite(position))
        return Error::invalid_argument("non-finite position");
    const std::optional<u64> object = blip_object(blip);
    if (!object)
        return false;
    const u64 info = game_read<u64>(*object + gb::kBlipInfoField);
    // The position offsets below are used only on an info whose method table is the position
    // type's; another type may hold something else there.
    if (!game_address_ok(info) || game_read<u64>(info + gb::kBlipInfoMethodsField) != position_info_methods())
        return false;
    game_write<float>(info + gb::kBlipInfoPositionField, position.x);
    game_write<float>(info + gb::kBlipInfoPositionField + 4, position.y);
    game_write<float>(info + gb::kBlipInfoPositionField + 8, position.z);
    game_write<u32>(info + gb::kBlipInfoTailField, 0);
    return true;
}

Status set_blip_name(u32 blip, std::string_view name) {
    const std::optional<u64> object = blip_object(blip);
    if (!object)
        return Error::entity_gone();
    const std::string text = to_game_text(name, gb::kBlipNameBytes);
    // The game string lives in this stack buffer, so the three calls must keep their order: make
    // fills it, name reads it, release ends it.
    alignas(16) u8 string[gb::kGameStringBytes] = {};
    game_function<MakeStringFn>(gb::kFnMakeGameString)(string, text.c_str(), 1);
    game_function<NameBlipFn>(gb::kFnNameBlip)(*object, string);
    game_function<ReleaseStringFn>(gb::kFnReleaseGameString)(string);
    return {};
}

Status set_blip_colour(u32 blip, u32 colour_hash) {
    const std::optional<u64> object = blip_object(blip);
    if (!object)
        return Error::entity_gone();
    game_function<SetBlipColourFn>(gb::kFnSetBlipColour)(*object, colour_hash);
    return {};
}

Status remove_blip(ModCell& context, u32 blip) {
    // The links go first, so they are dropped even when the game no longer knows the blip. The
    // borrow is a temporary that ends with this statement, before any game call.
    drop_links(*context.borrow(), blip);
    const std::optional<u64> object = blip_object(blip);
    if (!object)
        return Error::entity_gone();
    game_function<DeleteBlipFn>(gb::kFnDeleteBlip)(game_object_at(gb::kBlipManagerPointer), *object);
    return {};
}

// Surviving links are copied down in order, as in drop_links. Only links are dropped here; no blip
// is removed.
void drain_blip_links(ModContext& context) {
    std::vector<BlipLink>& links = context.blip_links;
    usize kept = 0;
    for (usize i = 0; i < links.size(); ++i) {
        // This refers into the list being compacted, so the write to links[kept] must stay the
        // last use of it in the pass.
        const BlipLink& l = links[i];
        if (check_reference(Entity{l.object, l.pool_handle, l.kind}).is_error())
            continue;
        // An entity whose position reads as no number keeps its blip where it was
        // for this frame; only a blip that can't be moved loses its link.
        const Result<bool> moved = set_blip_position(l.blip, object_position(l.object));
        if (moved.is_ok() && !moved.value())
            continue;
        links[kept++] = l;
    }
    links.resize(kept);
}

Status set_waypoint(const Vec3& position, u64 value) {
    if (!finite(position))
        return Error::invalid_argument("non-finite position");
    const u64 waypoint = game_object_at(gb::kWaypointPointer);
    if (!waypoint)
        return Error::not_in_game();
    const float p[4] = {position.x, position.y, position.z, 0};
    game_function<SetWaypointFn>(gb::kFnSetWaypoint)(waypoint, p, value, 0);
    return {};
}

std::optional<MapPoint> map_waypoint() {
    const u64 waypoint = game_object_at(gb::kWaypointPointer);
    if (!waypoint)
        return std::nullopt;
    // The waypoint counts as unset only when both fields are 0; a target of 0 with a set byte of 1
    // still goes on to the coordinates.
    if (game_read<u64>(waypoint + gb::kWaypointTargetField) == 0 && game_read<u8>(waypoint + gb::kWaypointSetField) == 0)
        return std::nullopt;
    const MapPoint p{game_read<float>(waypoint + gb::kWaypointXField), game_read<float>(waypoint + gb::kWaypointYField)};
    if (!math::finite(p.x) || !math::finite(p.y))
        return std::nullopt;
    return p;
}

} // namespace ormel
