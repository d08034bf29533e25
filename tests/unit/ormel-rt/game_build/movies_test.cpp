// The UI movie store: the library's binding against the stand-in game's own table,
// entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/movies.h"
#include "standin/game/layout/inventory.h"
#include "standin/game/layout/movies.h"
#include "standin/game/layout/spawning.h"
#include "standin/game/layout/world.h"

namespace {

namespace gb = ormel::game_build;
namespace sm = standin::layout::movies;
using binding_test::expect_functions;
using binding_test::expect_slots;
using ormel::u64;

template <typename Slot, std::size_t N, typename Fn>
u64 rva_of(const Slot (&table)[N], Fn fn) {
    return table[static_cast<int>(fn)].rva;
}

TEST(BindingMovies, FunctionOffsets) {
    expect_functions<sm::Fn>(
        {
            {gb::kFnFindScene, sm::Fn::FindScene},
            {gb::kFnWriteMoviePath, sm::Fn::WriteMoviePath},
            {gb::kFnLoadMovie, sm::Fn::LoadMovie},
            {gb::kFnHashName, sm::Fn::HashName},
            {gb::kFnReserveStoreSlot, sm::Fn::ReserveStoreSlot},
            {gb::kFnStoreSlotEntry, sm::Fn::StoreSlotEntry},
            {gb::kFnConstructView, sm::Fn::ConstructView},
            {gb::kFnSetUpScene, sm::Fn::SetUpScene},
            {gb::kFnAttachView, sm::Fn::AttachView},
            {gb::kFnAddScene, sm::Fn::AddScene},
            {gb::kFnConstructPlayer, sm::Fn::ConstructPlayer},
            {gb::kFnStartPlayer, sm::Fn::StartPlayer},
            {gb::kFnReleaseValue, sm::Fn::ReleaseValue},
            {gb::kFnUnloadMovie, sm::Fn::UnloadMovie},
        },
        sm::kFunctions);
    // The game functions the movie store shares with other parts of the game.
    namespace si = standin::layout::inventory;
    namespace ss = standin::layout::spawning;
    namespace sw = standin::layout::world;
    // These four have their rows in the world, inventory and spawning tables, so the expected
    // offsets are read from there rather than repeated among the movie functions.
    EXPECT_EQ(gb::kFnGameAlloc, rva_of(sw::kFunctions, sw::Fn::GameAlloc));
    EXPECT_EQ(gb::kFnTakeLock, rva_of(si::kFunctions, si::Fn::TakeLock));
    EXPECT_EQ(gb::kFnReleaseLock, rva_of(si::kFunctions, si::Fn::ReleaseLock));
    // The library's general release function is the same one the spawning table lists for a block
    // of the vehicle record; moving that row changes both uses.
    EXPECT_EQ(gb::kFnReleaseGameObject, rva_of(ss::kFunctions, ss::Fn::ReleaseVehicleRecordBlock));
    // Operations reached through the objects' tables.
    EXPECT_EQ(gb::kMovieStoreFreeSlotSlot, sm::kStoreFreeSlotEntry);
    EXPECT_EQ(gb::kViewDestroySlot, sm::kViewDestroyEntry);
    EXPECT_EQ(gb::kRootGetVariableSlot, sm::kRootGetVariableEntry);
    EXPECT_EQ(gb::kRootInvokeSlot, sm::kRootInvokeEntry);
}

TEST(BindingMovies, DataOffsets) {
    expect_slots<sm::Data>(
        {
            {gb::kMovieStore, sm::Data::MovieStore},
            {gb::kMovieStoreMethods, sm::Data::StoreMethods},
            {gb::kUiManagerPointer, sm::Data::UiManager},
            {gb::kAs3RootMethods, sm::Data::As3RootMethods},
        },
        sm::kData);
    // The store's fields at fixed offsets of their own.
    const u64 store = rva_of(sm::kData, sm::Data::MovieStore);
    // The library keeps these as offsets from the start of the image, not from the store, so the
    // store's own position is added first: a store at 0x1000 with a field at 0x18 gives 0x1018.
    EXPECT_EQ(gb::kMovieStoreTargetBase, store + offsetof(sm::MovieStoreObject, target_base));
    EXPECT_EQ(gb::kMovieStoreFullMark, store + offsetof(sm::MovieStoreObject, full_mark));
    EXPECT_EQ(gb::kMovieLoaderPointer, store + offsetof(sm::MovieStoreObject, loader));
    EXPECT_EQ(gb::kMovieStoreFull, sm::kStoreFull);
    // The root and store tables hold the entries the library calls.
    EXPECT_GE(rva_of(sm::kData, sm::Data::StoreMethods) + sm::kData[1].bytes,
              gb::kMovieStoreMethods + gb::kMovieStoreFreeSlotSlot + 8);
    // An entry is eight bytes wide, so the table must reach eight bytes past the entry's start: an
    // entry at 0x18 needs a table of at least 0x20 bytes. The bare index ties this check to the
    // row's position in kData.
    EXPECT_GE(sm::kData[3].bytes, gb::kRootInvokeSlot + 8);
}

TEST(BindingMovies, RecordLayouts) {
    EXPECT_EQ(gb::kMovieLoaderWordA, offsetof(sm::MovieLoader, word_a));
    EXPECT_EQ(gb::kMovieLoaderWordB, offsetof(sm::MovieLoader, word_b));
    EXPECT_EQ(gb::kStoreEntryMovieField, offsetof(sm::StoreEntry, movie));

    EXPECT_EQ(gb::kUiManagerLockField, offsetof(sm::UiManager, lock));
    EXPECT_EQ(gb::kUiManagerNotFoundField, offsetof(sm::UiManager, not_found));
    EXPECT_EQ(gb::kUiManagerViewCountField, offsetof(sm::UiManager, view_count));
    EXPECT_EQ(gb::kUiManagerViewsField, offsetof(sm::UiManager, views));
    EXPECT_EQ(gb::kUiManagerSceneWordField, offsetof(sm::UiManager, scene_word));
    // This offset is taken within a view, not within the manager, and the two after it within the
    // size record.
    EXPECT_EQ(gb::kUiViewSizeRecordField, offsetof(sm::UiView, size_record));
    EXPECT_EQ(gb::kSizeRecordWidthField, offsetof(sm::SizeRecord, width));
    EXPECT_EQ(gb::kSizeRecordHeightField, offsetof(sm::SizeRecord, height));

    // A size check catches a field added at the end of the structure, which leaves the earlier
    // offsets unchanged.
    EXPECT_EQ(gb::kRenderTargetDescriptorBytes, sizeof(sm::RenderTargetDescriptor));
    EXPECT_EQ(gb::kRenderTargetSlotMask, sm::kTargetSlotMask);
    EXPECT_EQ(gb::kRenderTargetTag, sm::kTargetTag);
    EXPECT_EQ(gb::kRenderTargetKind, sm::kTargetKind);

    EXPECT_EQ(gb::kViewParamsBytes, sizeof(sm::ViewParams));
    // The size field is named by its first member, so the library's offset must be that of width.
    EXPECT_EQ(gb::kViewParamsSizeField, offsetof(sm::ViewParams, width));
    EXPECT_EQ(gb::kViewParamsHashField, offsetof(sm::ViewParams, name_hash));
    EXPECT_EQ(gb::kViewParamsTagField, offsetof(sm::ViewParams, tag));
    EXPECT_EQ(gb::kViewParamsFlagsField, offsetof(sm::ViewParams, flags));
    EXPECT_EQ(gb::kViewParamsTag, sm::kViewTag);
    EXPECT_EQ(gb::kViewParamsFlags, sm::kViewFlags);

    EXPECT_EQ(gb::kMovieViewBytes, sizeof(sm::MovieView));
    EXPECT_EQ(gb::kViewLoadedField, offsetof(sm::MovieView, loaded));
    EXPECT_EQ(gb::kViewMovieField, offsetof(sm::MovieView, movie));
    // Measured from the start of the movie instance, a different structure from the view whose
    // fields are checked just above.
    EXPECT_EQ(gb::kMovieRootField, offsetof(sm::MovieInstance, root));
    EXPECT_EQ(gb::kSceneObjectBytes, sizeof(sm::SceneObject));
    EXPECT_EQ(gb::kSceneKindField, offsetof(sm::SceneObject, kind));
    EXPECT_EQ(gb::kSceneKind, sm::kSceneKind);
    EXPECT_EQ(gb::kSceneSetUpMode, sm::kSetUpMode);

    EXPECT_EQ(gb::kMoviePlayerBytes, sizeof(sm::MoviePlayer));
    EXPECT_EQ(gb::kPlayerModeField, offsetof(sm::MoviePlayer, mode));
    EXPECT_EQ(gb::kPlayerMode, sm::kPlayerMode);
    EXPECT_EQ(gb::kPlayerViewField, offsetof(sm::MoviePlayer, view));
    EXPECT_EQ(gb::kPlayerField80, offsetof(sm::MoviePlayer, field_80));
    EXPECT_EQ(gb::kPlayerStateField, offsetof(sm::MoviePlayer, state));
    EXPECT_EQ(gb::kPlayerState, sm::kPlayerState);
    EXPECT_EQ(gb::kPlayerZeroBytesField, offsetof(sm::MoviePlayer, zero_cd));
    // Taken from the member's own size without needing an object. Together with the offset above
    // it fixes both ends of the run, so lengthening the array in the structure requires the
    // library's count to change too.
    EXPECT_EQ(gb::kPlayerZeroBytes, sizeof(sm::MoviePlayer::zero_cd));

    EXPECT_EQ(gb::kGfxValueBytes, sizeof(sm::GfxValueRecord));
    EXPECT_EQ(gb::kGfxValueMarkBytes, sizeof(sm::GfxValueRecord::marks));
    EXPECT_EQ(gb::kGfxValueTypeField, offsetof(sm::GfxValueRecord, type));
    EXPECT_EQ(gb::kGfxValueDataField, offsetof(sm::GfxValueRecord, data));
    // Each row names both sides of a pair, so the order of the rows does not matter, but a type
    // missing from this list is not compared here.
    const std::pair<ormel::u32, ormel::u32> types[] = {
        {gb::kGfxUndefined, sm::kUndefined}, {gb::kGfxNull, sm::kNull},
        {gb::kGfxBool, sm::kBool},           {gb::kGfxInt, sm::kInt},
        {gb::kGfxUInt, sm::kUInt},           {gb::kGfxNumber, sm::kNumber},
        {gb::kGfxText, sm::kText},           {gb::kGfxManagedBit, sm::kManaged},
    };
    for (const auto& [binding, standin] : types)
        EXPECT_EQ(binding, standin);
}

} // namespace
