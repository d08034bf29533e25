// The stand-in game's own description of what speech drawing reads in the game build
// it plays: the frame record, the three cutscene objects, the cutscene list and its
// game lock, the subtitle take-down, the player stop, and where a scene object keeps
// its view and a view its render-target descriptor. Written independently of the
// library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::speech {

enum class Fn : std::uint16_t { FrameRecord, TakeGameLock, ReleaseGameLock, TakeDownSubtitle, StopPlayer, Count };

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::FrameRecord, 0x03E85810, "frame_record", false},
    {Fn::TakeGameLock, 0x00347FD0, "take_game_lock", false},
    {Fn::ReleaseGameLock, 0x002C59F0, "release_game_lock", false},
    {Fn::TakeDownSubtitle, 0x0116F130, "take_down_subtitle", false},
    {Fn::StopPlayer, 0x0102D8E0, "stop_player", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { CutsceneA, CutsceneB, CutsceneC, CutsceneList, GameLock, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::CutsceneA, 0x098C14B0, 8},    {Data::CutsceneB, 0x098C14B8, 8},   {Data::CutsceneC, 0x098C14C0, 8},
    {Data::CutsceneList, 0x0A9ECAC8, 8}, {Data::GameLock, 0x08003018, 0x28},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// What the frame routine fills; the library hands it this many bytes.
struct FrameRecord {
    std::uint32_t frame;
    std::uint8_t unknown_04[0x3C];
};
static_assert(sizeof(FrameRecord) == 64);

struct CutsceneObject {
    std::uint8_t unknown_000[0x258];
    std::uint32_t state; // 3: none
    std::uint8_t unknown_25c[2];
    std::uint8_t idle; // 0 while a cutscene runs
    std::uint8_t unknown_25f;
};
static_assert(offsetof(CutsceneObject, state) == 0x258 && offsetof(CutsceneObject, idle) == 0x25E);
inline constexpr std::uint32_t kCutsceneNone = 3;

struct CutsceneEntry {
    std::uint32_t id;
    std::uint32_t unknown_04;
    std::uint64_t object;
};
static_assert(sizeof(CutsceneEntry) == 16 && offsetof(CutsceneEntry, object) == 8);

struct CutsceneGroup {
    std::int8_t flags[16]; // negative: the entry is free
    CutsceneEntry entries[16];
};
static_assert(sizeof(CutsceneGroup) == 272);

struct CutsceneList {
    std::uint64_t unknown_00;
    std::uint32_t groups_count;
    std::uint32_t unknown_0c;
    std::uint64_t groups;
};
static_assert(offsetof(CutsceneList, groups_count) == 8 && offsetof(CutsceneList, groups) == 0x10);
inline constexpr std::uint32_t kCutsceneGroupLimit = 64;

struct CutscenePlayer {
    std::uint64_t unknown_000;
    std::uint64_t sub; // its sub-object
    std::uint8_t unknown_010[0x42C];
    std::uint32_t kind; // 6, 7 or 8 while it plays
};
static_assert(offsetof(CutscenePlayer, sub) == 8 && offsetof(CutscenePlayer, kind) == 0x43C);

struct CutsceneSub {
    std::uint8_t unknown_000[0x158];
    std::uint8_t flags; // 0x40 or 0x04 while it plays
    std::uint8_t unknown_159[7];
};
static_assert(offsetof(CutsceneSub, flags) == 0x158);
inline constexpr std::uint8_t kPlayingFlags = 0x44;
inline constexpr std::uint32_t kPlayingKinds[] = {6, 7, 8};

// Where a scene object keeps its attached view, and a movie view its descriptor.
inline constexpr std::uint32_t kSceneViewAt = 0x1328;
inline constexpr std::uint32_t kViewDescriptorAt = 0x08;

} // namespace standin::layout::speech
