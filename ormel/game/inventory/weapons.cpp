/*
 * Gives weapons to peds and has them drawn, reads what a ped holds, and lists the game's weapons.
 * Giving and drawing are separate steps: give_weapon queues a PendingWeaponDraw in the mod
 * context, and drain_weapon_draws has to be called again and again until the item shows up in the
 * inventory or its wait runs out. Both take their time from the caller, so the two values of now
 * must come from the same millisecond clock.
 */
#include "ormel/game/inventory/weapons.h"

#include <algorithm>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/inventory/hash_display.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/world/screen_text.h"

namespace ormel {

namespace gb = game_build;

namespace {

using GiveWeaponFn = void(ORMEL_MSABI*)(u64 store, u32* out, const u8* record, const u8* scratch);
using RecordOfIdFn = u64(ORMEL_MSABI*)(u32 ped_id);
using ReadyForWeaponFn = void(ORMEL_MSABI*)(const u64* handle, u32 one);
using EquipFn = bool(ORMEL_MSABI*)(u64 target, u64 weapon, u64 zero, const u8* request);
using DrawScriptFn = void(ORMEL_MSABI*)(u64 ped, const u32* weapon, u32, u32, u32, u32, u32);
using WeaponInfoFn = u64(ORMEL_MSABI*)(u32 hash);

// Copying with memcpy means a field's offset need not be aligned for T. Nothing checks the bounds
// here, so the field has to fit in the record.
template <typename T>
void put(u8* record, u64 field, T value) {
    __builtin_memcpy(record + field, &value, sizeof value);
}

// A plain subtraction would wrap to a huge age if since were later than now; that case counts as
// 0.
u64 age(u64 now, u64 since) { return now > since ? now - since : 0; }

// The game's records of a ped id, when they are addresses (their fields are read).
u64 ped_record(u64 fn, u32 ped_id) {
    const u64 record = game_function<RecordOfIdFn>(fn)(ped_id);
    return game_address_ok(record) ? record : 0;
}

u32 group_index_of(u32 group_hash) {
    // A hash found in no group gets the index one past the last, which sorts it behind the known
    // groups and leaves its group name empty.
    for (u32 i = 0; i < gb::kWeaponGroups.size(); ++i)
        if (gb::kWeaponGroups[i].hash == group_hash)
            return i;
    return static_cast<u32>(gb::kWeaponGroups.size());
}

} // namespace

Status give_weapon(ModCell& context, u64 now, const Ped& ped, u32 weapon_hash, u32 ammo) {
    const std::optional<u32> kind = item_kind(weapon_hash);
    if (!kind || *kind != gb::kItemKindWeapon)
        return Error::unknown_weapon();
    const Inventory inventory = TRY(ped_inventory(ped));
    // Asked before giving, because an out of 0 afterwards counts as a refusal only when the weapon
    // was not held already. A ped that had it still gets its draw queued.
    const bool held_before = find_inventory_item(inventory, weapon_hash).has_value();

    // Starts as zeros, so the fields not set below reach the game as 0. Ammo above kGiveAmmoMax is
    // lowered to it, not refused.
    alignas(16) u8 record[gb::kGiveRecordBytes] = {};
    put<u32>(record, gb::kGiveRecordWeaponField, weapon_hash);
    put<u32>(record, gb::kGiveRecordKindField, gb::kGiveRecordKind);
    put<u32>(record, gb::kGiveRecordAmmoField, ammo > gb::kGiveAmmoMax ? gb::kGiveAmmoMax : ammo);
    put<u32>(record, gb::kGiveRecordFlagsField, gb::kGiveRecordFlags);
    alignas(16) const u8 scratch[gb::kGiveScratchBytes] = {};
    u32 out = 0;
    game_function<GiveWeaponFn>(gb::kFnGiveWeapon)(inventory.item_store(), &out, record, scratch);
    if (out == 0 && !held_before)
        return Error::refused("the inventory did not take the weapon");

    context.borrow()->weapon_draws.push_back({ped.object(), now, ped.handle(), weapon_hash});
    return {};
}

// True keeps the draw queued for another try; false ends it, whether it was requested or given up.
bool draw_weapon_step(const PendingWeaponDraw& draw, u64 now) {
    const std::optional<Ped> ped = Ped::of_object(draw.ped);
    // The address may hold another ped by the time the weapon arrives; the pool handle stored with
    // the draw tells them apart.
    if (!ped || ped->handle() != draw.pool_handle)
        return false;
    const Result<Inventory> inventory = ped_inventory(*ped);
    if (inventory.is_error())
        return false;
    const std::optional<u64> item = find_inventory_item(inventory.value(), draw.weapon);
    if (!item) {
        // Only a missing item is waited for, and an age exactly at the limit still waits.
        if (age(now, draw.queued_at) <= gb::kWeaponDrawWaitMs)
            return true;
        log_fmt("{} never appeared in the inventory; not drawing it", weapon_hash_display(draw.weapon));
        return false;
    }

    const u32 id = game_read<u32>(ped->object() + gb::kObjectIdField);
    const u64 state = ped_record(gb::kFnPedWeaponState, id);
    // The ready call is made only while the bit is clear. Without a state record or a script
    // handle it is skipped and the draw goes on.
    if (state && !(game_read<u8>(state + gb::kWeaponStateFlagsField) & gb::kWeaponStateReadyBit)) {
        const Result<Handle> handle = script_handle(*ped);
        if (handle.is_ok())
            game_function<ReadyForWeaponFn>(gb::kFnReadyPedForWeapon)(handle.value().words, 1);
    }

    const char* kind = "script";
    const u64 equipment = ped_record(gb::kFnPedEquipment, id);
    const u64 stance = ped_record(gb::kFnPedWeaponState, id);
    bool equipped = false;
    if (equipment && stance) {
        alignas(16) u8 request[gb::kEquipRequestBytes] = {};
        const bool with_stance = game_read<u8>(stance + gb::kWeaponStateStanceField) & gb::kWeaponStateStanceBit;
        put<u32>(request, gb::kEquipRequestModeField, with_stance ? gb::kEquipModeWithStance : gb::kEquipModeOtherwise);
        put<u32>(request, gb::kEquipRequestKindField, gb::kEquipRequestKind);
        put<u16>(request, gb::kEquipRequestFlagsField, gb::kEquipRequestFlags);
        equipped = game_function<EquipFn>(gb::kFnEquipWeapon)(equipment + gb::kEquipmentTargetField,
                                                              *item + gb::kInventoryRecordWeaponField, 0, request);
    }
    // The script call is the fallback both when a record is missing and when the equip function
    // answers false.
    if (equipped) {
        kind = "equip";
    } else {
        // Each 8-byte half goes as its high u32, then its low u32.
        u32 words[4];
        for (int half = 0; half < 2; ++half) {
            // For example, 0x1122334455667788 becomes the words 0x11223344 and 0x55667788.
            const u64 q = game_read<u64>(*item + gb::kInventoryRecordWeaponField + 8 * half);
            words[2 * half] = static_cast<u32>(q >> 32);
            words[2 * half + 1] = static_cast<u32>(q);
        }
        game_function<DrawScriptFn>(gb::kFnDrawWeaponScript)(ped->object(), words, 0, 0, 0, 1, 0);
    }
    log_fmt("drawing {} ({} request)", weapon_hash_display(draw.weapon), kind);
    return false;
}

void drain_weapon_draws(ModContext& context, u64 now) {
    std::vector<PendingWeaponDraw>& list = context.weapon_draws;
    // Draws that stay queued move down in order. The step gets a reference into this list, so it
    // must not add to or shrink it.
    usize kept = 0;
    for (usize i = 0; i < list.size(); ++i)
        if (draw_weapon_step(list[i], now))
            list[kept++] = list[i];
    list.resize(kept);
}

Result<HeldWeapon> ped_weapon(const Ped& ped) {
    const Handle handle = TRY(script_handle(ped));
    u32 hash = 0;
    CommandArgs args;
    args.push(handle).push_address(&hash).push_u32(0).push_u32(0);
    if (!call_command_at(gb::kCmdPedWeapon, args, 1).bool_at(0))
        return HeldWeapon{};
    // A hash from this list is reported as false without a further command; for other weapons the
    // armed query decides.
    for (u32 unarmed : gb::kUnarmedWeapons)
        if (hash == unarmed)
            return HeldWeapon{false, hash};
    CommandArgs armed;
    armed.push(handle).push_u32(gb::kPedArmedQuery);
    return HeldWeapon{call_command_at(gb::kCmdPedArmed, armed, 1).bool_at(0), hash};
}

std::optional<i32> ped_clip_rounds(const Ped& ped, u32 hash) {
    Result<Handle> handle = script_handle(ped);
    if (handle.is_error())
        return std::nullopt;
    i32 rounds = 0;
    CommandArgs args;
    args.push(handle.value()).push_u32(hash).push_address(&rounds);
    // A false answer gives none, so it is not confused with a clip holding 0 rounds.
    if (!call_command_at(gb::kCmdPedClipRounds, args, 1).bool_at(0))
        return std::nullopt;
    return rounds;
}

void WeaponEntry::fmt_display(TextSink& sink) const {
    if (display_name.empty())
        format_to(sink, "0x{:08x}", hash);
    else
        sink.put(display_name);
}

bool weapon_entry_order(const WeaponEntry& a, const WeaponEntry& b) {
    if (a.group_index != b.group_index)
        return a.group_index < b.group_index;
    // Within a group, named weapons come before nameless ones. Two nameless ones compare equal,
    // and the stable sort in list_weapons then keeps them in table order.
    if (a.display_name.empty() != b.display_name.empty())
        return !a.display_name.empty();
    return compare_ascii_lowercase(a.display_name, b.display_name) < 0;
}

std::vector<WeaponEntry> list_weapons() {
    std::vector<WeaponEntry> out;
    const std::optional<u64> table = item_table();
    if (!table)
        return out;
    const u64 list = game_read<u64>(*table + gb::kItemTableListField);
    const u16 count = game_read<u16>(*table + gb::kItemTableCountField);
    if (!game_address_ok(list))
        return out;
    for (u32 i = 0; i < count; ++i) {
        const u64 entry = list + gb::kItemEntryBytes * i;
        const u32 hash = game_read<u32>(entry + gb::kItemEntryHashField);
        if (game_read<u32>(entry + gb::kItemEntryKindField) != gb::kItemKindWeapon)
            continue;
        if (std::find(gb::kWeaponsLeftOut.begin(), gb::kWeaponsLeftOut.end(), hash) != gb::kWeaponsLeftOut.end())
            continue;
        const u64 info = game_function<WeaponInfoFn>(gb::kFnWeaponInfo)(hash);
        if (!game_address_ok(info))
            continue;
        // A weapon without a readable group record stays in the list with group hash 0, while one
        // without an info record was dropped above.
        const u64 group_record = game_read<u64>(info + gb::kWeaponInfoGroupRecordField);
        const u32 group_hash = game_address_ok(group_record) ? game_read<u32>(group_record + gb::kWeaponGroupHashField)
                                                             : 0;
        WeaponEntry e;
        e.hash = hash;
        e.group_index = group_index_of(group_hash);
        if (e.group_index < gb::kWeaponGroups.size())
            e.group_name = std::string(gb::kWeaponGroups[e.group_index].name);
        // The text is looked up under the resolved hash, not the weapon's own. Without a text the
        // name stays empty, and fmt_display prints the hash instead.
        e.display_name = game_text_label(resolve_item_hash(hash)).value_or(std::string());
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), weapon_entry_order);
    return out;
}

} // namespace ormel
