// The stand-in game's own description of the UI movie store in the game build it
// plays: the store object and its loader, the UI movie manager with its lock and
// views, movie views, scene objects, movie players, the ActionScript 3 root object
// and the value records its methods take. Written independently of the library's
// binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::movies {

enum class Fn : std::uint16_t {
    FindScene,
    WriteMoviePath,
    LoadMovie,
    HashName,
    ReserveStoreSlot,
    StoreSlotEntry,
    ConstructView,
    SetUpScene,
    AttachView,
    AddScene,
    ConstructPlayer,
    StartPlayer,
    ReleaseValue,
    UnloadMovie,
    // Reached through the operation tables of the store, views and the root.
    FreeStoreSlot,
    DestroyView,
    RootGetVariable,
    RootInvoke,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::FindScene, 0x05A35620, "find_scene", false},
    {Fn::WriteMoviePath, 0x014E7EB0, "write_movie_path", false},
    {Fn::LoadMovie, 0x05A99D30, "load_movie", false},
    {Fn::HashName, 0x04FC1290, "hash_name", false},
    {Fn::ReserveStoreSlot, 0x0198D1D0, "reserve_store_slot", false},
    {Fn::StoreSlotEntry, 0x0003B530, "store_slot_entry", false},
    {Fn::ConstructView, 0x0059D520, "construct_view", false},
    {Fn::SetUpScene, 0x01CBFCD0, "set_up_scene", false},
    {Fn::AttachView, 0x0059CAB0, "attach_view", false},
    {Fn::AddScene, 0x01B17990, "add_scene", false},
    {Fn::ConstructPlayer, 0x019C36E0, "construct_player", false},
    {Fn::StartPlayer, 0x0102D7C0, "start_player", false},
    {Fn::ReleaseValue, 0x00EAEC00, "release_value", false},
    {Fn::UnloadMovie, 0x04042C90, "unload_movie", false},
    {Fn::FreeStoreSlot, 0x05F00800, "free_store_slot", true},
    {Fn::DestroyView, 0x05F00840, "destroy_view", true},
    {Fn::RootGetVariable, 0x05F00880, "root_get_variable", true},
    {Fn::RootInvoke, 0x05F008C0, "root_invoke", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Operation-table entries, as byte offsets into the tables.
inline constexpr std::uint32_t kStoreFreeSlotEntry = 29 * 8;
inline constexpr std::uint32_t kViewDestroyEntry = 0;
inline constexpr std::uint32_t kRootGetVariableEntry = 50 * 8;
inline constexpr std::uint32_t kRootInvokeEntry = 57 * 8;

// Data at fixed offsets.
enum class Data : std::uint16_t {
    MovieStore,     // the store object itself
    StoreMethods,   // its operation table, which is also its marker
    UiManager,      // pointer to the UI movie manager
    As3RootMethods, // the operation table every ActionScript 3 root starts with
    Count
};

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::MovieStore, 0x0AB42F70, 0xC0},
    {Data::StoreMethods, 0x065689A0, 30 * 8},
    {Data::UiManager, 0x0999ABA0, 8},
    {Data::As3RootMethods, 0x0663E450, 58 * 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

struct MovieStoreObject {
    std::uint64_t methods;
    std::int32_t target_base; // added to a slot number for the render-target id
    std::uint8_t unknown_0c[0x4C];
    std::int32_t full_mark; // -2: full
    std::uint8_t unknown_5c[0x5C];
    std::uint64_t loader;
};
static_assert(sizeof(MovieStoreObject) == 0xC0 && offsetof(MovieStoreObject, full_mark) == 0x58);
static_assert(offsetof(MovieStoreObject, loader) == 0xB8);
inline constexpr std::int32_t kStoreFull = -2;

struct MovieLoader {
    std::uint64_t unknown_00;
    std::uint64_t word_a;
    std::uint64_t unknown_10;
    std::uint64_t word_b;
};
static_assert(offsetof(MovieLoader, word_b) == 0x18);

struct StoreEntry {
    std::uint64_t hash;
    std::uint64_t movie;
};

struct UiManager {
    std::uint8_t unknown_00[0x1C];
    std::uint32_t view_count;
    std::uint64_t views; // array of view pointers
    std::uint8_t unknown_28[0x80];
    std::uint8_t not_found[0x10]; // the lookup answers this address for "no such scene"
    std::uint8_t unknown_b8[0x1340];
    std::uint64_t scene_word; // passed when a scene is set up
    std::uint8_t unknown_1400[0x20];
    std::uint64_t lock; // the UI lock word
    std::uint8_t unknown_1428[8];
};
static_assert(offsetof(UiManager, not_found) == 0xA8 && offsetof(UiManager, scene_word) == 0x13F8);
static_assert(offsetof(UiManager, lock) == 0x1420);

// One of the UI's own views, which give the UI size.
struct UiView {
    std::uint64_t methods;
    std::uint8_t unknown_08[0x1320];
    std::uint64_t size_record;
};
static_assert(offsetof(UiView, size_record) == 0x1328);

struct SizeRecord {
    std::uint8_t unknown_00[0xA0];
    float width;
    float height;
};

struct RenderTargetDescriptor {
    std::uint32_t name_hash;
    std::uint32_t target_id; // ((slot AND mask) + the store's base) OR tag
    std::uint32_t kind;
};
inline constexpr std::uint32_t kTargetSlotMask = 0x3FFFFF;
inline constexpr std::uint32_t kTargetTag = 0x50000000;
inline constexpr std::uint32_t kTargetKind = 6;

struct ViewParams {
    std::uint64_t zero_00;
    std::uint64_t zero_08;
    float width;
    float height;
    float width_again;
    float height_again;
    std::uint32_t name_hash;
    std::uint32_t pad_24;
    std::uint64_t tag;
    std::uint64_t flags;
};
static_assert(sizeof(ViewParams) == 56 && offsetof(ViewParams, tag) == 0x28);
inline constexpr std::uint64_t kViewTag = 134;
inline constexpr std::uint64_t kViewFlags = 0x100000001;

// A movie view the library allocates and the game constructs.
struct MovieView {
    std::uint64_t methods;
    std::uint64_t descriptor;
    std::uint8_t unknown_10[0xC0];
    std::uint32_t loaded; // 1 once the movie is loaded
    std::uint32_t unknown_d4;
    std::uint64_t movie; // the movie instance, once loaded
    std::uint8_t unknown_e0[0x1100 - 0xE0];
};
static_assert(sizeof(MovieView) == 4352 && offsetof(MovieView, loaded) == 0xD0);
static_assert(offsetof(MovieView, movie) == 0xD8);

struct MovieInstance {
    std::uint8_t unknown_00[0x18];
    std::uint64_t root;
};

struct SceneObject {
    std::uint8_t unknown_00[0x1324];
    std::uint32_t kind; // 10, before the view is attached
    std::uint8_t unknown_1328[0x1350 - 0x1328];
};
static_assert(sizeof(SceneObject) == 4944 && offsetof(SceneObject, kind) == 0x1324);
inline constexpr std::uint32_t kSceneKind = 10;
inline constexpr std::uint32_t kSetUpMode = 2;

struct MoviePlayer {
    std::uint8_t unknown_00[0x58];
    std::uint32_t mode; // 0x40000000
    std::uint8_t unknown_5c[0x1C];
    std::uint64_t view;
    std::uint64_t field_80; // 0
    std::uint8_t unknown_88[0x40];
    std::uint32_t state; // 2
    std::uint8_t unknown_cc;
    std::uint8_t zero_cd[3];
};
static_assert(sizeof(MoviePlayer) == 208 && offsetof(MoviePlayer, view) == 0x78);
static_assert(offsetof(MoviePlayer, state) == 0xC8 && offsetof(MoviePlayer, zero_cd) == 0xCD);
inline constexpr std::uint32_t kPlayerMode = 0x40000000;
inline constexpr std::uint32_t kPlayerState = 2;

// The game's value record.
struct GfxValueRecord {
    std::uint8_t marks[16]; // all 0xFF
    std::uint64_t zero_10;
    std::uint32_t type;
    std::uint32_t zero_1c;
    std::uint64_t data;
    std::uint64_t zero_28;
};
static_assert(sizeof(GfxValueRecord) == 48 && offsetof(GfxValueRecord, type) == 24);
static_assert(offsetof(GfxValueRecord, data) == 32);
enum GfxType : std::uint32_t { kUndefined = 0, kNull = 1, kBool = 2, kInt = 3, kUInt = 4, kNumber = 5, kText = 6 };
inline constexpr std::uint32_t kManaged = 0x40;

} // namespace standin::layout::movies
