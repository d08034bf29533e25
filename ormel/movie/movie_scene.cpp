// Scenes in the game's UI movie store: creation with its checks, readiness, the
// embedded movie's ids, and the two-step release. Creation and release run without
// the UI lock; only calls into a movie take it.
#include "ormel/movie/movie_scene.h"

#include <cmath>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/movies.h"
#include "ormel-rt/host/link.h"
#include "ormel/game/game_data.h"
#include "ormel/movie/movie_game.h"
#include "movies.gen.h"

namespace ormel {

namespace gb = game_build;

namespace {

using FindSceneFn = u64(ORMEL_MSABI*)(u64 manager, u32 movie_id);
using WritePathFn = void(ORMEL_MSABI*)(char* buffer, u64 capacity, const u8* bytes, u64 length, u64 zero,
                                       const char* name);
using LoadMovieFn = u64(ORMEL_MSABI*)(u64 word_a, u64 word_b, const char* path);
using HashNameFn = u32(ORMEL_MSABI*)(u32 one, const char* name);
using ReserveSlotFn = void(ORMEL_MSABI*)(u64 store, u32* slot, u32 hash, u64 zero);
using SlotEntryFn = u64(ORMEL_MSABI*)(u64 store, u32 slot);
using AllocFn = u64(ORMEL_MSABI*)(u64 size);
using ConstructViewFn = void(ORMEL_MSABI*)(u64 view, const u64* descriptor, const u8* params);
using SetUpSceneFn = void(ORMEL_MSABI*)(u64 scene, u64 manager_word, u32 movie_id, u32 mode);
using AttachViewFn = void(ORMEL_MSABI*)(u64 scene, u64 view);
using AddSceneFn = bool(ORMEL_MSABI*)(u64 manager, u64 scene);
using ConstructPlayerFn = void(ORMEL_MSABI*)(u64 player);
using StartPlayerFn = void(ORMEL_MSABI*)(u64 player, u64 zero);
using UnloadMovieFn = void(ORMEL_MSABI*)(u32 movie_id);
using ReleaseObjectFn = void(ORMEL_MSABI*)(u64 object);
using FreeSlotFn = void(ORMEL_MSABI*)(u64 store, u32 slot);
using DestroyViewFn = void(ORMEL_MSABI*)(u64 view, u32 one);

// The step is one more than the largest 16-bit number, so the ids tried for two different numbers
// never meet.
constexpr u32 kMovieIdStep = 0x10000;
constexpr u32 kMovieIdTries = 64;

Error failure(std::string_view text) { return Error::failed(text); }

// The store object when it is at its place with its marker word.
u64 movie_store() {
    // Zero makes movie_scene_create fail and makes movie_scene_release skip freeing the slot.
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return 0;
    const u64 store = base + gb::kMovieStore;
    return game_read<u64>(store) == base + gb::kMovieStoreMethods ? store : 0;
}

// An address that fails the check counts as no memory, so callers need only test for zero.
u64 game_alloc(u64 size) {
    const u64 p = game_function<AllocFn>(gb::kFnGameAlloc)(size);
    return game_address_ok(p) ? p : 0;
}

void free_store_slot(u64 store, u32 slot) {
    if (auto fn = virtual_function<FreeSlotFn>(store, gb::kMovieStoreFreeSlotSlot))
        fn(store, slot);
}

void destroy_view(u64 view) {
    if (auto fn = virtual_function<DestroyViewFn>(view, gb::kViewDestroySlot))
        fn(view, 1);
}

bool is_finite_size(float v) { return std::isfinite(v) && v >= gb::kUiSizeMin && v <= gb::kUiSizeMax; }

} // namespace

std::optional<u64> find_movie_scene(u64 ui_manager, u32 movie_id) {
    const u64 found = game_function<FindSceneFn>(gb::kFnFindScene)(ui_manager, movie_id);
    // The "not found" answer is the address of a field in the manager itself, not null, so the
    // address check alone could let it through as a scene.
    if (found == ui_manager + gb::kUiManagerNotFoundField || !game_address_ok(found))
        return std::nullopt;
    return found;
}

u64 ui_manager() { return game_object_at(gb::kUiManagerPointer); }

std::optional<UiSize> ui_size_from_views(u64 manager) {
    if (!game_address_ok(manager))
        return std::nullopt;
    u32 count = game_read<u32>(manager + gb::kUiManagerViewCountField);
    const u64 views = game_read<u64>(manager + gb::kUiManagerViewsField);
    if (!game_address_ok(views))
        return std::nullopt;
    // The cap bounds the loop whatever count the manager holds.
    if (count > gb::kUiViewsLooked)
        count = gb::kUiViewsLooked;
    std::optional<UiSize> best;
    float best_area = 0;
    for (u32 i = 0; i < count; ++i) {
        const u64 view = game_read<u64>(views + 8 * u64{i});
        if (!game_address_ok(view))
            continue;
        const u64 record = game_read<u64>(view + gb::kUiViewSizeRecordField);
        if (!game_address_ok(record))
            continue;
        const float w = game_read<float>(record + gb::kSizeRecordWidthField);
        const float h = game_read<float>(record + gb::kSizeRecordHeightField);
        if (!is_finite_size(w) || !is_finite_size(h))
            continue;
        // Only a strictly larger area replaces the best. 1280x720 (921600) gives way to 1920x1080
        // (2073600), but a later 1080x1920 has the same area and doesn't replace it.
        if (!best || w * h > best_area) {
            best = UiSize{w, h};
            best_area = w * h;
        }
    }
    return best;
}

// The scene object is set up and given its view before the manager gets it, so the manager never
// receives a half-made scene from here.
Result<u64> movie_scene_add(u64 manager, u64 view, u32 movie_id) {
    const u64 scene = game_alloc(gb::kSceneObjectBytes);
    if (!scene)
        return failure("out of memory");
    game_write<u32>(scene + gb::kSceneKindField, gb::kSceneKind);
    game_function<SetUpSceneFn>(gb::kFnSetUpScene)(scene, game_read<u64>(manager + gb::kUiManagerSceneWordField),
                                                   movie_id, gb::kSceneSetUpMode);
    game_function<AttachViewFn>(gb::kFnAttachView)(scene, view);
    if (game_function<AddSceneFn>(gb::kFnAddScene)(manager, scene))
        return scene;
    // Another scene may have taken the id in the meantime.
    const bool taken = find_movie_scene(manager, movie_id).has_value();
    // The view is detached before the scene object is released, because the caller still owns the
    // view and destroys it itself.
    game_function<AttachViewFn>(gb::kFnAttachView)(scene, 0);
    game_function<ReleaseObjectFn>(gb::kFnReleaseGameObject)(scene);
    return failure(taken ? "the movie's scene already exists" : "the game refused the scene");
}

// Checks that make nothing in the game come first, so their failures need no undoing. After that
// the movie, the store slot, the view and the scene object are made in turn, and each later
// failure gives back what was made before it.
Result<MovieScene> movie_scene_create(std::span<const u8> movie, std::string_view scene_name, u32 movie_id) {
    const u64 store = movie_store();
    if (!store)
        return failure("the movie store isn't where this build keeps it");
    const u64 manager = ui_manager();
    if (!manager)
        return failure("the game's UI isn't up yet");
    if (find_movie_scene(manager, movie_id))
        return failure("the movie's scene already exists");
    const u64 base = game_image_base();
    if (game_read<i32>(base + gb::kMovieStoreFullMark) == gb::kMovieStoreFull)
        return failure("the game's movie store is full");
    const std::optional<UiSize> size = ui_size_from_views(manager);
    if (!size)
        return failure("the game has no movie view to take the UI size from yet");
    const u64 loader = game_object_at(gb::kMovieLoaderPointer);
    if (!loader)
        return failure("the game's movie loader isn't up yet");
    // The name goes to the game as a C string and would be cut at a NUL.
    if (scene_name.find('\0') != std::string_view::npos)
        return failure("bad movie name");

    MovieScene scene;
    scene.name = std::string(scene_name);
    char path[gb::kMoviePathBytes] = {};
    game_function<WritePathFn>(gb::kFnWriteMoviePath)(path, sizeof path, movie.data(), movie.size(), 0,
                                                      scene.name.c_str());
    // Ends the path within the buffer even if the game filled it to the last byte.
    path[sizeof path - 1] = '\0';
    // An empty path means none was written; the loader isn't called, and the zero fails the check
    // below.
    const u64 loaded =
        path[0] ? game_function<LoadMovieFn>(gb::kFnLoadMovie)(game_read<u64>(loader + gb::kMovieLoaderWordA),
                                                               game_read<u64>(loader + gb::kMovieLoaderWordB), path)
                : 0;
    if (!game_address_ok(loaded))
        return failure("the game couldn't load the movie");

    // The same hash goes into the slot reservation, the descriptor and the view's parameters, so
    // all three must come from this one name.
    const u32 hash = game_function<HashNameFn>(gb::kFnHashName)(1, scene.name.c_str());
    // Preset to the "no slot" value, so a reservation that leaves it untouched is recognised as a
    // failure.
    u32 slot = gb::kNoStoreSlot;
    game_function<ReserveSlotFn>(gb::kFnReserveStoreSlot)(store, &slot, hash, 0);
    const u64 entry = slot == gb::kNoStoreSlot ? 0 : game_function<SlotEntryFn>(gb::kFnStoreSlotEntry)(store, slot);
    if (!game_address_ok(entry)) {
        if (slot != gb::kNoStoreSlot)
            free_store_slot(store, slot);
        // No entry took the movie: it goes back as any object the game made.
        game_function<ReleaseObjectFn>(gb::kFnReleaseGameObject)(loaded);
        return failure("the movie store had no free slot");
    }
    // From here the store entry holds the movie. Later failures free the slot and no longer
    // release the movie object themselves.
    game_write<u64>(entry + gb::kStoreEntryMovieField, loaded);

    // The masked slot number is added to the store's target base, and the tag bits are then set on
    // the sum.
    const u32 target =
        ((slot & gb::kRenderTargetSlotMask) + static_cast<u32>(game_read<i32>(base + gb::kMovieStoreTargetBase))) |
        gb::kRenderTargetTag;
    // Moving the MovieScene moves only the pointer to this block, so the address given to the view
    // stays valid when the scene is returned or put in a list.
    scene.descriptor =
        std::make_unique<RenderTargetDescriptor>(RenderTargetDescriptor{hash, target, gb::kRenderTargetKind});

    const u64 view = game_alloc(gb::kMovieViewBytes);
    if (!view) {
        free_store_slot(store, slot);
        return failure("out of memory");
    }
    const u64 descriptor_pair[2] = {reinterpret_cast<u64>(scene.descriptor.get()), 0};
    alignas(8) u8 params[gb::kViewParamsBytes] = {};
    // The size goes in twice: 1920x1080 is written as 1920, 1080, 1920, 1080.
    const float sizes[4] = {size->width, size->height, size->width, size->height};
    __builtin_memcpy(params + gb::kViewParamsSizeField, sizes, sizeof sizes);
    __builtin_memcpy(params + gb::kViewParamsHashField, &hash, 4);
    __builtin_memcpy(params + gb::kViewParamsTagField, &gb::kViewParamsTag, 8);
    __builtin_memcpy(params + gb::kViewParamsFlagsField, &gb::kViewParamsFlags, 8);
    game_function<ConstructViewFn>(gb::kFnConstructView)(view, descriptor_pair, params);

    Result<u64> added = movie_scene_add(manager, view, movie_id);
    // Undone in reverse order: the view, then its slot. The descriptor is freed last, when the
    // local scene goes out of scope, so the view never outlives the block it points to.
    if (added.is_error()) {
        destroy_view(view);
        free_store_slot(store, slot);
        return added.release_error();
    }
    scene.state = kSceneCreated;
    scene.store_slot = slot;
    scene.view = view;
    scene.ui_manager = manager;
    scene.movie_id = movie_id;
    return scene;
}

// False for a released scene too, whose state has changed and whose view is zero.
bool movie_scene_loaded(const MovieScene& scene) {
    return scene.state == kSceneCreated && game_address_ok(scene.view) &&
           game_read<u32>(scene.view + gb::kViewLoadedField) == 1;
}

// Calling it again on a live scene does nothing, so it can be called each frame until it succeeds;
// a second player is never made.
Status movie_scene_ready(MovieScene& scene) {
    if (scene.live)
        return Status();
    if (!movie_scene_loaded(scene))
        return failure("the movie isn't ready yet");
    const u64 player = game_alloc(gb::kMoviePlayerBytes);
    if (!player)
        return failure("out of memory");
    game_function<ConstructPlayerFn>(gb::kFnConstructPlayer)(player);
    // These fields are written after the constructor has run, which could otherwise overwrite
    // them, and before the player is started.
    game_write<u64>(player + gb::kPlayerViewField, scene.view);
    game_write<u64>(player + gb::kPlayerField80, 0);
    game_write<u32>(player + gb::kPlayerStateField, gb::kPlayerState);
    for (u64 i = 0; i < gb::kPlayerZeroBytes; ++i)
        game_write<u8>(player + gb::kPlayerZeroBytesField + i, 0);
    game_write<u32>(player + gb::kPlayerModeField, gb::kPlayerMode);
    // Recorded in the scene so that the first release step can give the player back.
    scene.player = player;
    game_function<StartPlayerFn>(gb::kFnStartPlayer)(player, 0);
    scene.live = true;
    return Status();
}

// Number 5 first tries id 0x4F524D51. If that is taken, it tries 0x4F534D51, and the scene name
// gets "_r1".
Result<MovieScene> load_embedded_movie(std::string_view scene_name, u16 number) {
    const u64 manager = ui_manager();
    if (!manager)
        return failure("the game's UI isn't up yet");
    u32 id = kEmbeddedMovieIdBase + number;
    u32 moves = 0;
    while (find_movie_scene(manager, id)) {
        // Counting before the compare makes the 64th taken id the last one tried.
        if (++moves == kMovieIdTries)
            return failure("the menu scene already exists");
        id += kMovieIdStep;
    }
    std::string name(scene_name);
    if (moves > 0)
        name += format("_r{}", moves);
    return movie_scene_create({assets::menu_movie, static_cast<usize>(assets::menu_movie_size)}, name, id);
}

// The first call asks the game to unload the movie, releases the player and returns false. The
// next call destroys the view and frees the slot. Once released, further calls just return true.
// The wait between the two steps is up to the caller.
bool movie_scene_release(MovieScene& scene) {
    if (scene.state == kSceneReleased)
        return true;
    if (!scene.unload_asked) {
        game_function<UnloadMovieFn>(gb::kFnUnloadMovie)(scene.movie_id);
        if (scene.player) {
            game_function<ReleaseObjectFn>(gb::kFnReleaseGameObject)(*scene.player);
            scene.player.reset();
        }
        scene.unload_asked = true;
        return false;
    }
    // The view goes before the descriptor is freed further down, because it still points at that
    // block.
    if (game_address_ok(scene.view))
        destroy_view(scene.view);
    scene.view = 0;
    if (scene.state == kSceneCreated) {
        if (const u64 store = movie_store())
            free_store_slot(store, scene.store_slot);
    }
    scene.descriptor.reset();
    scene.live = false;
    scene.state = kSceneReleased;
    return true;
}

void leave_scene_to_game(MovieScene& scene) {
    // Only a view not yet destroyed still reads the descriptor.
    if (scene.state == kSceneCreated)
        (void)scene.descriptor.release();
}

// The scene object is looked up by id, as the record doesn't keep its address. scene.view stays
// set, because movie_scene_release still has to destroy the view.
void movie_scene_detach_view(MovieScene& scene) {
    if (scene.state != kSceneCreated || !game_address_ok(scene.ui_manager))
        return;
    const std::optional<u64> object = find_movie_scene(scene.ui_manager, scene.movie_id);
    if (!object)
        return;
    UiLock lock(scene.ui_manager);
    game_function<AttachViewFn>(gb::kFnAttachView)(*object, 0);
}

// A scene retired at 5000 is asked to unload at 6000 at the earliest and is gone at 7000 at the
// earliest.
void retire_movie_scene(std::vector<RetiredScene>& list, MovieScene scene, u64 now) {
    movie_scene_detach_view(scene);
    list.push_back({std::move(scene), now + kSceneReleaseStepMs});
}

void release_retired_scenes(std::vector<RetiredScene>& list, u64 now) {
    // The index moves on only when nothing was erased; after an erase the next scene has slid into
    // place i.
    for (usize i = 0; i < list.size();) {
        RetiredScene& r = list[i];
        if (now < r.next_try) {
            ++i;
            continue;
        }
        // Set before the release step, because r no longer refers to this scene once the entry is
        // erased. Counting from now keeps the full gap even when this step ran late.
        r.next_try = now + kSceneReleaseStepMs;
        if (movie_scene_release(r.scene))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

} // namespace ormel
