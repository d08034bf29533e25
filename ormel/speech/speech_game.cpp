/*
 * Answers speech drawing's questions about the running game by reading its memory at fixed offsets
 * and calling its own routines. Each pointer found there is checked before it is followed, and a
 * bad link ends in none, false or no action. The cutscene test asks a few single objects first and
 * walks the shared list, under the game's lock, only when those say no. Nothing is kept between
 * calls.
 */
#include "ormel/speech/speech_game.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/speech.h"
#include "ormel-rt/game_build/text.h"
#include "ormel/game/game_data.h"

namespace ormel {

namespace gb = game_build;

namespace {

using FrameRecordFn = void(ORMEL_MSABI*)(u8* record);
using GameLockFn = void(ORMEL_MSABI*)(u64 lock);
using TakeDownFn = void(ORMEL_MSABI*)(u64 subtitles, u32 id, u64 zero);
using StopPlayerFn = void(ORMEL_MSABI*)(u64 player);

// Both fields have to agree: the idle byte is zero and the state is not the off value. A null
// object counts as not playing.
bool cutscene_object_plays(u64 pointer_offset) {
    const u64 object = game_object_at(pointer_offset);
    return object && game_read<u8>(object + gb::kCutsceneIdleField) == 0 &&
           game_read<u32>(object + gb::kCutsceneStateField) != gb::kCutsceneStateOff;
}

bool playing_kind(u32 kind) {
    for (u32 k : gb::kCutsceneKinds)
        if (kind == k)
            return true;
    return false;
}

// Held while the cutscene list is read.
class GameLock {
public:
    explicit GameLock(u64 lock) : lock_(lock) { game_function<GameLockFn>(gb::kFnTakeGameLock)(lock_); }
    ~GameLock() { game_function<GameLockFn>(gb::kFnReleaseGameLock)(lock_); }
    // A copy would release the same lock a second time in its destructor.
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;

private:
    u64 lock_;
};

// The caller holds the game lock for the whole walk.
bool cutscene_list_plays(u64 list) {
    const u32 count = game_read<u32>(list + gb::kCutsceneGroupCountField);
    // The count comes from game memory and bounds the loop below, so one above the maximum ends
    // the walk before a group is read.
    if (count > gb::kCutsceneGroupsMax)
        return false;
    const u64 groups = game_read<u64>(list + gb::kCutsceneGroupsField);
    if (!game_address_ok(groups))
        return false;
    for (u32 g = 0; g < count; ++g) {
        const u64 group = groups + u64{g} * gb::kCutsceneGroupBytes;
        for (u64 e = 0; e < gb::kCutsceneEntriesPerGroup; ++e) {
            // A group starts with one signed flag byte per entry; a negative flag skips the entry
            // without reading its record.
            if (game_read<i8>(group + e) < 0)
                continue;
            const u64 entry = group + gb::kCutsceneGroupFlagBytes + e * gb::kCutsceneEntryBytes;
            const u64 object = game_read<u64>(entry + gb::kCutsceneEntryObjectField);
            if (!game_address_ok(object))
                continue;
            const u64 sub = game_read<u64>(object + gb::kCutsceneSubObjectField);
            if (!game_address_ok(sub) || !(game_read<u8>(sub + gb::kCutsceneSubFlagField) & gb::kCutsceneSubFlagMask))
                continue;
            if (playing_kind(game_read<u32>(object + gb::kCutsceneKindField)))
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<u32> game_frame_value() {
    if (!game_address_ok(game_image_base()))
        return std::nullopt;
    // Zeroed first, so the value reads 0 if the routine leaves that field unwritten.
    alignas(16) u8 record[gb::kGameFrameRecordBytes] = {};
    game_function<FrameRecordFn>(gb::kFnGameFrameRecord)(record);
    u32 value;
    __builtin_memcpy(&value, record + gb::kGameFrameValueField, sizeof value);
    return value;
}

bool cutscene_running() {
    if (!game_address_ok(game_image_base()))
        return false;
    for (u64 pointer : gb::kCutsceneObjectPointers)
        if (cutscene_object_plays(pointer))
            return true;
    const u64 list = game_object_at(gb::kCutsceneListPointer);
    if (!list)
        return false;
    // Held until the return value is known. Its address is the image base plus an offset, so the
    // base check above has to come first.
    GameLock lock(game_image_base() + gb::kGameLockObject);
    return cutscene_list_plays(list);
}

void take_down_game_subtitle(u32 id) {
    const u64 subtitles = game_object_at(gb::kSubtitlePointer);
    if (subtitles)
        game_function<TakeDownFn>(gb::kFnTakeDownSubtitle)(subtitles, id, 0);
}

void stop_movie_player(u64 player) {
    if (game_address_ok(player))
        game_function<StopPlayerFn>(gb::kFnStopPlayer)(player);
}

// Follows scene object, view and descriptor in turn, checking each address before the read that
// depends on it.
std::optional<u32> scene_name_hash(u64 scene_object) {
    if (!game_address_ok(scene_object))
        return std::nullopt;
    const u64 view = game_read<u64>(scene_object + gb::kSceneViewField);
    if (!game_address_ok(view))
        return std::nullopt;
    const u64 descriptor = game_read<u64>(view + gb::kViewDescriptorField);
    // The descriptor is a 12-byte record of u32s: 4-byte alignment is all it has.
    if (!game_range_ok(descriptor) || descriptor % 4 != 0)
        return std::nullopt;
    return game_read<u32>(descriptor);
}

} // namespace ormel
