// The game's UI movie store in the measured game build: the store object, the UI
// movie manager with its lock, views, scenes, movie players, the ActionScript 3
// root object and the value records its methods take and give. Every value is an
// offset from the game image base unless it says it is a field offset within a
// record or a virtual slot (a byte offset into an object's operation table).
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/game_build/world.h"

namespace ormel::game_build {

// ---- The movie store ---------------------------------------------------------------

// The store object itself; its first word is its operation table.
inline constexpr u64 kMovieStore = 0xAB42F70;
inline constexpr u64 kMovieStoreMethods = 0x65689A0;    // the first word's value (an image offset)
inline constexpr u64 kMovieStoreFreeSlotSlot = 29 * 8;  // (store, slot)
inline constexpr u64 kMovieStoreTargetBase = 0xAB42F78; // i32 added to a slot number for the render-target id
inline constexpr u64 kMovieStoreFullMark = 0xAB42FC8;   // i32
inline constexpr i32 kMovieStoreFull = -2;
// Pointer to the movie loader; its words at +8 and +24 go to the load.
inline constexpr u64 kMovieLoaderPointer = 0xAB43028;
inline constexpr u64 kMovieLoaderWordA = 0x08;
inline constexpr u64 kMovieLoaderWordB = 0x18;

// (buffer, kMoviePathBytes, bytes, length, 0, scene name): the in-memory path of movie bytes.
inline constexpr u64 kFnWriteMoviePath = 0x14E7EB0;
inline constexpr u64 kMoviePathBytes = 256;
// (loader word A, loader word B, path) -> movie, 0 when it could not load.
inline constexpr u64 kFnLoadMovie = 0x5A99D30;
// (1, NUL-terminated name) -> u32.
inline constexpr u64 kFnHashName = 0x4FC1290;
// (store, u32 slot out, name hash, 0): reserves a slot for the name.
inline constexpr u64 kFnReserveStoreSlot = 0x198D1D0;
// (store, slot) -> the slot's entry; its second word receives the movie.
inline constexpr u64 kFnStoreSlotEntry = 0x3B530;
inline constexpr u64 kStoreEntryMovieField = 0x08;
// The slot reserve leaves the slot out as it was when it found none.
inline constexpr u32 kNoStoreSlot = 0xFFFFFFFF;

// Render-target id = ((slot AND mask) + the store's i32) OR tag; the descriptor
// handed to the view is {u32 name hash, u32 target id, u32 kind}.
inline constexpr u32 kRenderTargetSlotMask = 0x3FFFFF;
inline constexpr u32 kRenderTargetTag = 0x50000000;
inline constexpr u32 kRenderTargetKind = 6;
inline constexpr u64 kRenderTargetDescriptorBytes = 12;

// ---- The UI movie manager ----------------------------------------------------------

inline constexpr u64 kUiManagerPointer = 0x999ABA0;
inline constexpr u64 kUiManagerLockField = 0x1420;      // the UI lock word
inline constexpr u64 kUiManagerNotFoundField = 0xA8;    // the scene lookup's "not found" answer is this address
inline constexpr u64 kUiManagerViewCountField = 0x1C;   // u32
inline constexpr u64 kUiManagerViewsField = 0x20;       // pointer to the array of view pointers
inline constexpr u64 kUiManagerSceneWordField = 0x13F8; // u64 passed when a scene is set up
inline constexpr u32 kUiViewsLooked = 256;              // views looked at for the UI size
// The UI lock is the game's lock pair (inventory.h: kFnTakeLock, kFnReleaseLock) on the word.

// (manager, movie id) -> scene, or manager + kUiManagerNotFoundField.
inline constexpr u64 kFnFindScene = 0x5A35620;

// A UI view's size record: pointer at the view's field, two f32 in the record.
inline constexpr u64 kUiViewSizeRecordField = 0x1328;
inline constexpr u64 kSizeRecordWidthField = 0xA0;
inline constexpr u64 kSizeRecordHeightField = 0xA4;
inline constexpr float kUiSizeMin = 1.0f;
inline constexpr float kUiSizeMax = 16384.0f;

// ---- Views, scenes and players -----------------------------------------------------

// Game objects come from the game's allocator (world.h: kFnGameAlloc).
inline constexpr u64 kMovieViewBytes = 4352;
inline constexpr u64 kSceneObjectBytes = 4944;
inline constexpr u64 kMoviePlayerBytes = 208;

// (view, {descriptor, 0}, view parameters).
inline constexpr u64 kFnConstructView = 0x59D520;
// View parameters: {u64 0, u64 0, f32 width, f32 height, f32 width, f32 height,
// u32 name hash, u64 kViewParamsTag, u64 kViewParamsFlags}.
inline constexpr u64 kViewParamsBytes = 56;
inline constexpr u64 kViewParamsSizeField = 0x10;  // the four f32
inline constexpr u64 kViewParamsHashField = 0x20;  // u32
inline constexpr u64 kViewParamsTagField = 0x28;   // u64
inline constexpr u64 kViewParamsFlagsField = 0x30; // u64
inline constexpr u64 kViewParamsTag = 134;
inline constexpr u64 kViewParamsFlags = 0x100000001;
inline constexpr u64 kViewDestroySlot = 0;    // (view, 1)
inline constexpr u64 kViewLoadedField = 0xD0; // u32, 1 once the movie is loaded
// How the root object is reached from a view. The measured build's notes do not give
// it; this is the layout taken here, which the real game must confirm: the view's
// movie instance at this field, and the instance's root object at the next one.
inline constexpr u64 kViewMovieField = 0xD8; // u64
inline constexpr u64 kMovieRootField = 0x18; // u64

// (scene, manager's scene word, movie id, kSceneSetUpMode).
inline constexpr u64 kFnSetUpScene = 0x1CBFCD0;
inline constexpr u32 kSceneSetUpMode = 2;
// (scene, view); a view of 0 detaches.
inline constexpr u64 kFnAttachView = 0x59CAB0;
// (manager, scene) -> bool.
inline constexpr u64 kFnAddScene = 0x1B17990;
inline constexpr u64 kSceneKindField = 0x1324; // u32, written before the view is attached
inline constexpr u32 kSceneKind = 10;

// (player) / (player, 0).
inline constexpr u64 kFnConstructPlayer = 0x19C36E0;
inline constexpr u64 kFnStartPlayer = 0x102D7C0;
inline constexpr u64 kPlayerModeField = 0x58; // u32
inline constexpr u32 kPlayerMode = 0x40000000;
inline constexpr u64 kPlayerViewField = 0x78; // u64
// u64 = 0, the word after the view: the game's own set-up clears it with the view set.
inline constexpr u64 kPlayerField80 = 0x80;
inline constexpr u64 kPlayerStateField = 0xC8; // u32
inline constexpr u32 kPlayerState = 2;
inline constexpr u64 kPlayerZeroBytesField = 0xCD; // three bytes = 0
inline constexpr u64 kPlayerZeroBytes = 3;

// (movie id): asks the game to unload the movie of the id.
inline constexpr u64 kFnUnloadMovie = 0x4042C90;
// (object): the game's release of an object it made (vehicle records' blocks go the same way).
inline constexpr u64 kFnReleaseGameObject = kFnReleaseVehicleRecordBlock;

// ---- The ActionScript 3 root object and its values ----------------------------------

// The first word of an ActionScript 3 root object (an image offset: its operation table).
inline constexpr u64 kAs3RootMethods = 0x663E450;
inline constexpr u64 kRootGetVariableSlot = 50 * 8; // (root, result record, path) -> bool
inline constexpr u64 kRootInvokeSlot = 57 * 8;      // (root, path, result record, values, count) -> bool

// The game's value record: bytes 0-15 all 0xFF, a u32 type, the data word, zeroes elsewhere.
inline constexpr u64 kGfxValueBytes = 48;
inline constexpr u64 kGfxValueMarkBytes = 16;
inline constexpr u64 kGfxValueTypeField = 24; // u32
inline constexpr u64 kGfxValueDataField = 32; // u64
inline constexpr u32 kGfxUndefined = 0;
inline constexpr u32 kGfxNull = 1;
inline constexpr u32 kGfxBool = 2; // the data's first byte
inline constexpr u32 kGfxInt = 3;
inline constexpr u32 kGfxUInt = 4;
inline constexpr u32 kGfxNumber = 5;
inline constexpr u32 kGfxText = 6; // data = pointer to a NUL-terminated text
// A managed value: a text's data points to the text pointer, and the value is
// released after reading.
inline constexpr u32 kGfxManagedBit = 0x40;
// (value record).
inline constexpr u64 kFnReleaseValue = 0xEAEC00;
inline constexpr u64 kMovieTextReadMax = 4096;

} // namespace ormel::game_build
