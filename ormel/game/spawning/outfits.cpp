/*
 * Makes, fills, reads and applies game outfits, mostly through commands called at fixed addresses.
 * An id from new_outfit or capture_ped_outfit can be filled with outfit_add_item and turned into a
 * descriptor, which goes on a ped once outfit_ready says yes. Both apply_outfit and
 * drain_pending_outfits make that check before apply_ready_outfit. Outfits still waiting sit in
 * context.pending_outfits, and each drain pass shortens that list in place.
 */
#include "ormel/game/spawning/outfits.h"

#include <array>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel/context.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using LockFn = void(ORMEL_MSABI*)(u64 lock);
using OutfitRecordFn = u64(ORMEL_MSABI*)(u32 id);
using RequestStreamFn = bool(ORMEL_MSABI*)(u32 id, u32 kind, u8* first, u8* second);

// The readiness question takes the descriptor alone; applying it needs the ped's handle in front,
// so apply_ready_outfit builds its own block.
CommandArgs descriptor_args(const OutfitDescriptor& d) {
    CommandArgs args;
    args.push_word(d.word).push_u32(d.tail);
    return args;
}

// Applies an outfit the game already said is ready.
Result<bool> apply_ready_outfit(const Ped& ped, const OutfitDescriptor& d) {
    const Handle handle = TRY(script_handle(ped));
    CommandArgs args;
    args.push(handle).push_word(d.word).push_u32(d.tail).push_u32(0);
    return call_command_at(gb::kCmdApplyOutfit, args, 1).bool_at(0);
}

} // namespace

void Item::fmt_debug(TextSink& sink) const { format_to(sink, "Item {{ hash: {}, variant: {} }}", hash, variant); }

Result<u32> new_outfit() {
    const u32 id = call_command_at(gb::kCmdNewOutfit, CommandArgs(), 1).u32_at(0);
    // The test looks at the mask bits only: 0x0001FFFF is refused just like 0xFFFFFFFF, while
    // 0x0000FFFE is a usable id.
    if ((id & gb::kNoFreeOutfitMask) == gb::kNoFreeOutfitMask)
        return Error::refused("no free outfit");
    return id;
}

void release_outfit(u32 id) {
    CommandArgs args;
    args.push_u32(id);
    call_command_at(gb::kCmdReleaseOutfit, args, 0);
}

Status outfit_add_item(u32 id, const Item& item) {
    CommandArgs args;
    // Hash in the low half, variant in the high half: hash 0x11223344 with variant 2 becomes
    // 0x0000000211223344. The variant is widened before the shift, since shifting a u32 by 32 is
    // undefined.
    args.push_u32(id).push_word(u64{item.hash} | u64{item.variant} << 32);
    if (!call_command_at(gb::kCmdOutfitAddItem, args, 1).bool_at(0))
        return Error::refused("the game has no such item, or it doesn't fit");
    return {};
}

OutfitDescriptor outfit_descriptor(u32 id) {
    CommandArgs args;
    args.push_u32(id);
    const CommandResults r = call_command_at(gb::kCmdOutfitDescriptor, args, 2);
    return {r.words[0], r.u32_at(1)};
}

bool outfit_ready(const OutfitDescriptor& descriptor) {
    return call_command_at(gb::kCmdOutfitReady, descriptor_args(descriptor), 1).bool_at(0);
}

Result<bool> apply_outfit(const Ped& ped, const OutfitDescriptor& descriptor) {
    if (!outfit_ready(descriptor))
        return false;
    return apply_ready_outfit(ped, descriptor);
}

bool request_outfit_stream(u32 id) {
    // Zeroed blocks the game may write to during the call; their contents are not looked at
    // afterwards.
    std::array<u8, gb::kOutfitStreamBlockBytes> first{};
    std::array<u8, gb::kOutfitStreamBlockBytes> second{};
    return game_function<RequestStreamFn>(gb::kFnRequestOutfitStream)(id, gb::kOutfitStreamKind, first.data(),
                                                                      second.data());
}

Result<u32> capture_ped_outfit(const Ped& ped) {
    const u32 id = TRY(new_outfit());
    // TRY is not used here because it would return without giving back the id taken just above.
    Result<Handle> handle = script_handle(ped);
    if (handle.is_error()) {
        release_outfit(id);
        return handle.release_error();
    }
    CommandArgs args;
    args.push(handle.value()).push_u32(id);
    if (!call_command_at(gb::kCmdCaptureOutfit, args, 1).bool_at(0)) {
        release_outfit(id);
        return Error::refused("the ped's clothes can't be read");
    }
    return id;
}

std::vector<Item> outfit_items(u32 id) {
    // Nothing is allocated while the game's lock is held: a refused allocation is a
    // fatal stop, which would leave the lock taken. The items are copied into a
    // buffer of the most that are ever taken (255 items, 2040 bytes) instead.
    std::array<Item, gb::kOutfitItemsMax> copied;
    // Stays 0 when the record or its list has no usable address, which makes the result empty.
    u32 count = 0;
    const u64 lock = game_image_base() + gb::kOutfitLock;
    game_function<LockFn>(gb::kFnTakeLock)(lock);
    const u64 record = game_function<OutfitRecordFn>(gb::kFnOutfitRecord)(id);
    if (game_address_ok(record)) {
        const u64 list = game_read<u64>(record + gb::kOutfitRecordItemsField);
        if (game_address_ok(list)) {
            count = game_read<u32>(record + gb::kOutfitRecordCountField);
            // Clamped before the loop so that a larger count can't write past the end of the
            // buffer.
            if (count > gb::kOutfitItemsMax)
                count = gb::kOutfitItemsMax;
            // Entries are 8 bytes, hash first and variant 4 bytes later: item 3 is read at offsets
            // 24 and 28.
            for (u32 i = 0; i < count; ++i)
                copied[i] = {game_read<u32>(list + 8 * u64{i}), game_read<u32>(list + 8 * u64{i} + 4)};
        }
    }
    // Must come before the vector is built, as that allocates.
    game_function<LockFn>(gb::kFnReleaseLock)(lock);
    return std::vector<Item>(copied.begin(), copied.begin() + count);
}

void drain_pending_outfits(ModContext& context, u64 now) {
    std::vector<PendingOutfit>& list = context.pending_outfits;
    if (list.empty())
        return;
    usize kept = 0;
    for (usize i = 0; i < list.size(); ++i) {
        const PendingOutfit& p = list[i];
        const std::optional<Ped> ped = Ped::of_object(p.ped);
        bool keep = false;
        // The game can reuse an object address for another ped, so the handle must match too, or a
        // stranger would get the outfit.
        if (ped && ped->handle() == p.pool_handle) {
            // A ready outfit gets one try and leaves the list whether or not applying it worked.
            // One that isn't ready stays at a wait of exactly 15000 ms and goes at 15001; a clock
            // behind queued_at counts as no wait.
            if (outfit_ready(p.descriptor))
                (void)apply_ready_outfit(*ped, p.descriptor);
            else
                keep = (now > p.queued_at ? now - p.queued_at : 0) <= gb::kPendingOutfitWaitMs;
        }
        // kept never runs ahead of i, so no unread entry is overwritten and the order is
        // preserved.
        if (keep)
            list[kept++] = p;
    }
    list.resize(kept);
}

} // namespace ormel
