/*
 * Calls the game's own image, mapping and copy routines and fills the raw records they take.
 * Pixels are written between map_staging_image and unmap_staging_image; record_staging_copy then
 * needs the context that read_tls_gfx_context finds for the calling thread. Images are plain u64
 * addresses with 0 for none, and the caller owns a pair until it passes each image to
 * release_staging_image. The only state kept here is the flag that limits one log line.
 */
#include "ormel-rt/surface/staging.h"

#include <atomic>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/phone_draw.h"
#include "ormel-rt/host/log.h"

namespace ormel {

namespace gb = game_build;

namespace {

using InitDescriptionFn = void(ORMEL_MSABI*)(void* description, u32, u32, u32, u32, u32, u32, u32, u32);
using CreateImageFn = u64(ORMEL_MSABI*)(u64 zero, const void* description, u32 usage, u32 access, u32 zero_4, u32 bind,
                                        u32 levels, const void* record);
using ReleaseImageFn = void(ORMEL_MSABI*)(u64 image, u32 flag);
using MapImageFn = u8(ORMEL_MSABI*)(void* record);
using UnmapImageFn = void(ORMEL_MSABI*)(void* record);
using ThreadLocalArrayFn = u64(ORMEL_MSABI*)();
using SetResourceStateFn = void(ORMEL_MSABI*)(u64 context, u64 zero, u64 image, const void* range, u32 state);
using CopyImageFn = u8(ORMEL_MSABI*)(u64 context, const void* destination, const void* source, u32 subresources);

// Set by the first failed context lookup, so that repeated failures do not fill the log.
constinit std::atomic<bool> g_no_context_logged{false};

// The description is taken as an array reference, so its size is checked at compile time. The last
// argument is an all-zero record that lives only for the call. An answer of 0 counts as failure in
// make_staging_pair.
u64 create_one(const u8 (&description)[gb::kImageDescriptionBytes]) {
    alignas(8) const u8 record[gb::kCreateImageRecordBytes] = {};
    return game_function<CreateImageFn>(gb::kFnCreateImage)(0, description, gb::kCreateImageUsage,
                                                            gb::kCreateImageAccess, 0, gb::kCreateImageBind,
                                                            gb::kCreateImageLevels, record);
}

// The thread's own array of thread-local pointers (Windows keeps it in the thread's
// block; the native stand-ins have none).
u64 own_thread_local_array() {
#if defined(_WIN32)
    u64 array = 0;
    asm volatile("movq %%gs:0x58, %0" : "=r"(array));
    return array;
#else
    return 0;
#endif
}

// A thread-local block's context, when the block and the context are plausible.
std::optional<u64> context_of_block(u64 block) {
    // Both reads go through raw addresses, so each address is tested before it is followed.
    if (!game_address_ok(block))
        return std::nullopt;
    const u64 context = game_read<u64>(block + gb::kTlsBlockContextField);
    if (!game_address_ok(context))
        return std::nullopt;
    return context;
}

// The context's recording byte is set before the state routine is called. The range record holds
// kWholeRange in its first word and zeros after it.
void move_state(u64 context, u64 image, u32 state) {
    alignas(8) u64 range[gb::kStateRangeRecordBytes / 8] = {gb::kWholeRange};
    game_write<u8>(context + gb::kContextRecordingField, 1);
    game_function<SetResourceStateFn>(gb::kFnSetResourceState)(context, 0, image, range, state);
}

// Images whose resource-state slot lies within the game's count take state moves.
bool takes_state_moves(u64 image, u16 slots) {
    // Slots count from 1. The value is widened to u32 before the subtraction, so slot 0 wraps to
    // 0xFFFFFFFF and is refused; with a count of 8, slot 8 passes as 7 and slot 9 fails as 8.
    return static_cast<u32>(game_read<u16>(image + gb::kImageStateSlotField)) - 1 < slots;
}

} // namespace

bool make_staging_pair(u16 height, u8 format, u64 (&images)[2]) {
    alignas(8) u8 description[gb::kImageDescriptionBytes] = {};
    const u32* d = gb::kImageDescriptionArgs;
    game_function<InitDescriptionFn>(gb::kFnInitImageDescription)(description, d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                                                                  d[7]);
    // These three fields are written after the init routine has filled the description, so that
    // they replace whatever it put there. Both images are then made from the same description.
    game_write<u16>(reinterpret_cast<u64>(description) + gb::kImageDescriptionWidthField, gb::kPhoneTargetWidth);
    game_write<u16>(reinterpret_cast<u64>(description) + gb::kImageDescriptionHeightField, height);
    game_write<u8>(reinterpret_cast<u64>(description) + gb::kImageDescriptionFormatField, format);
    images[0] = create_one(description);
    images[1] = create_one(description);
    if (images[0] != 0 && images[1] != 0)
        return true;
    // One of a pair is of no use: it goes back.
    for (u64& image : images) {
        if (image != 0)
            release_staging_image(image);
        // Both entries are cleared on failure, so the caller is not left with the address of a
        // released image.
        image = 0;
    }
    return false;
}

// The image's first word is the address of its method table, and the entry at kImageReleaseSlot is
// called with flag 1. If either address is implausible, nothing is released and the caller is not
// told.
void release_staging_image(u64 image) {
    if (!game_address_ok(image))
        return;
    const u64 methods = game_read<u64>(image);
    if (!game_address_ok(methods))
        return;
    reinterpret_cast<ReleaseImageFn>(game_read<u64>(methods + gb::kImageReleaseSlot))(image, 1);
}

// The record inside `out` carries both directions: image, level 0 and write mode go in, the data
// address and pitch come out. unmap_staging_image hands the same record back to the game, so `out`
// must be kept until then.
bool map_staging_image(u64 image, MappedImage& out) {
    out = {};
    const u64 record = reinterpret_cast<u64>(out.record);
    game_write<u64>(record + gb::kMapRecordImageField, image);
    game_write<u32>(record + gb::kMapRecordLevelField, 0);
    game_write<u8>(record + gb::kMapRecordModeField, gb::kMapForWrite);
    if (game_function<MapImageFn>(gb::kFnMapImage)(out.record) == 0)
        return false;
    out.data = reinterpret_cast<u8*>(game_read<u64>(record + gb::kMapRecordDataField));
    out.pitch = game_read<u32>(record + gb::kMapRecordPitchField);
    if (out.data == nullptr || out.pitch == 0) {
        // Mapped without pixels to write: it is given back at once.
        unmap_staging_image(out);
        return false;
    }
    return true;
}

void unmap_staging_image(MappedImage& mapped) { game_function<UnmapImageFn>(gb::kFnUnmapImage)(mapped.record); }

// Finds the thread-local array first, then looks for a context in the block at index 0 and after
// that in the block at the game's own index. The result belongs to the thread that asks.
std::optional<u64> read_tls_gfx_context() {
    const u64 base = game_image_base();
    u64 array = 0;
    // When the byte at this place is a call opcode, the routine called there supplies the array;
    // otherwise the thread's own array is read directly.
    if (game_read<u8>(base + gb::kTlsCallSite) == gb::kCallOpcode) {
        const i32 displacement = game_read<i32>(base + gb::kTlsCallDisplacement);
        // A call's displacement is signed and counts from the next instruction, so it is
        // sign-extended before the addition: -16 means 16 bytes below kTlsCallNext.
        const u64 routine = base + gb::kTlsCallNext + static_cast<u64>(static_cast<i64>(displacement));
        array = reinterpret_cast<ThreadLocalArrayFn>(routine)();
    } else {
        array = own_thread_local_array();
    }
    if (game_address_ok(array)) {
        if (auto context = context_of_block(game_read<u64>(array)))
            return context;
        const u32 index = game_read<u32>(base + gb::kGameTlsIndex);
        // Index 0 has just been tried, and the upper limit bounds how far into the array the next
        // read can go.
        if (index >= 1 && index < gb::kTlsIndexLimit) {
            if (auto context = context_of_block(game_read<u64>(array + 8 * u64{index})))
                return context;
        }
    }
    if (!g_no_context_logged.exchange(true))
        log_fmt("ormel::surface: read_tls_gfx_ctx returned NULL (tls_array={:#x})", array);
    return std::nullopt;
}

// The order matters: both images move to their copy states before the copy, and the target moves
// back to shader reading after it. The staging image is left as a copy source. An image without a
// usable state slot skips its moves but is still copied.
u8 record_staging_copy(u64 context, u64 image, u64 target) {
    const u16 slots = game_read<u16>(game_image_base() + gb::kResourceStateSlots);
    if (takes_state_moves(image, slots))
        move_state(context, image, gb::kStateCopySource);
    const bool target_moves = takes_state_moves(target, slots);
    if (target_moves)
        move_state(context, target, gb::kStateCopyDestination);
    alignas(8) u64 destination[gb::kCopyRecordWords] = {};
    alignas(8) u64 source[gb::kCopyRecordWords] = {};
    // The two records start out alike; only the image word set below tells destination from
    // source.
    for (u64* r : {destination, source}) {
        r[gb::kCopyRecordAllOnesWord] = ~u64{0};
        r[gb::kCopyRecordLastWord] = 0xFFFFFFFF;
    }
    destination[gb::kCopyRecordImageWord] = target;
    source[gb::kCopyRecordImageWord] = image;
    // move_state also sets this byte, but for two images that take no state moves this is the only
    // write before the copy.
    game_write<u8>(context + gb::kContextRecordingField, 1);
    const u8 result = game_function<CopyImageFn>(gb::kFnCopyImage)(context, destination, source,
                                                                   gb::kCopyAllSubresources);
    // Done whatever the copy answered, so that a failed copy does not leave the target in the copy
    // state.
    if (target_moves)
        move_state(context, target, gb::kStateShaderRead);
    return result;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_staging_cells() { g_no_context_logged = false; }
} // namespace testing_only
#endif

} // namespace ormel
