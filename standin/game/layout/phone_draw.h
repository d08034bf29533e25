// The stand-in game's own description of how the game build it plays draws UI movies
// into render targets on its render thread: the two routine-table entries, the draw
// commands, images and their description, the map record, the render thread's
// thread-local blocks with the graphics context, and the GPU copy. Written
// independently of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::phone_draw {

enum class Fn : std::uint16_t {
    DrawMovieA,
    DrawMovieB,
    InitImageDescription,
    CreateImage,
    MapImage,
    UnmapImage,
    SetResourceState,
    CopyImage,
    // Reached through the call at kTlsCallSite and through an image's table.
    ThreadLocalArray,
    ReleaseImage,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::DrawMovieA, 0x023495A0, "draw_movie_a", false},
    {Fn::DrawMovieB, 0x00118C10, "draw_movie_b", false},
    {Fn::InitImageDescription, 0x0501F4A0, "init_image_description", false},
    {Fn::CreateImage, 0x0034BEB0, "create_image", false},
    {Fn::MapImage, 0x05121690, "map_image", false},
    {Fn::UnmapImage, 0x04E8ABE0, "unmap_image", false},
    {Fn::SetResourceState, 0x04DBCE00, "set_resource_state", false},
    {Fn::CopyImage, 0x052DD400, "copy_image", false},
    {Fn::ThreadLocalArray, 0x05F00900, "thread_local_array", true},
    {Fn::ReleaseImage, 0x05F00940, "release_image", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

enum class Data : std::uint16_t {
    DrawEntryA, // the table entry holding DrawMovieA
    DrawEntryB, // the table entry holding DrawMovieB
    TlsIndex,   // u32
    StateSlots, // u16: how many resource-state slots there are
    Count
};

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::DrawEntryA, 0x061BB488, 8},
    {Data::DrawEntryB, 0x061BB988, 8},
    {Data::TlsIndex, 0x06E08B2C, 4},
    {Data::StateSlots, 0x0A943AB8, 2},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// The call through which the game's code reaches its thread-local array: e8 rel32.
inline constexpr std::uint32_t kTlsCallSite = 0x00119AE6;
inline constexpr std::uint8_t kCall = 0xE8;
inline constexpr std::uint32_t kTlsCallLength = 5;

// ---- Records, as the game lays them out ------------------------------------

struct TargetRecord {
    std::uint64_t unknown_00;
    std::uint64_t target;
};

struct DrawCommandA {
    std::uint8_t unknown_00[0x88];
    std::uint64_t target_record;
    std::uint8_t skip; // nonzero: nothing is drawn this time
    std::uint8_t unknown_91[7];
};
static_assert(offsetof(DrawCommandA, target_record) == 0x88 && offsetof(DrawCommandA, skip) == 0x90);

struct DrawCommandB {
    std::uint8_t unknown_00[0x34];
    std::uint8_t kind; // 1: a movie into a render target
    std::uint8_t unknown_35[0x3B];
    std::uint64_t target_record;
};
static_assert(offsetof(DrawCommandB, kind) == 0x34 && offsetof(DrawCommandB, target_record) == 0x70);
inline constexpr std::uint8_t kMovieDraw = 1;

// Render targets and the images the game makes on request share this head.
struct Image {
    std::uint64_t methods;
    std::uint8_t unknown_08[0x0A];
    std::uint16_t state_slot;
    std::uint8_t unknown_14[0x24];
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t unknown_3c[3];
    std::uint8_t format;
};
static_assert(offsetof(Image, state_slot) == 0x12 && offsetof(Image, width) == 0x38);
static_assert(offsetof(Image, height) == 0x3A && offsetof(Image, format) == 0x3F && sizeof(Image) == 0x40);
inline constexpr std::uint32_t kImageReleaseEntry = 0; // (image, 1)

// The phone's render target and the formats the game gives it.
inline constexpr std::uint16_t kPhoneWidth = 512;
inline constexpr std::uint16_t kPhoneHeight = 1024;
inline constexpr std::uint16_t kPhoneHeightSmall = 512;
inline constexpr std::uint8_t kFormatRgba = 28;
inline constexpr std::uint8_t kFormatRgbaSrgb = 29;

struct ImageDescription {
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t unknown_04[4];
    std::uint8_t format;
    std::uint8_t unknown_09[0x37];
};
static_assert(sizeof(ImageDescription) == 0x40 && offsetof(ImageDescription, format) == 8);
// What the library hands the description initialiser after the description.
inline constexpr std::uint32_t kDescriptionDefaults[8] = {0, 0, 0, 1, 0, 255, 1, 1};
// And the image creation after the leading 0 and the description.
struct CreateArgs {
    std::uint32_t usage, access, zero, bind, levels;
};
inline constexpr CreateArgs kCreateArgs = {2, 2, 0, 256, 1};
inline constexpr std::size_t kCreateRecordBytes = 16; // zeroed

struct MapRecord {
    std::uint64_t data;  // out
    std::uint32_t pitch; // out
    std::uint8_t unknown_0c[0x24];
    std::uint64_t image;
    std::uint32_t level;
    std::uint8_t mode;
    std::uint8_t unknown_3d[3];
};
static_assert(sizeof(MapRecord) == 64 && offsetof(MapRecord, image) == 0x30 && offsetof(MapRecord, mode) == 0x3C);
inline constexpr std::uint8_t kMapWrite = 2;

// A block of the thread-local array; the game's own holds its graphics context.
struct TlsBlock {
    std::uint8_t unknown_00[0x12A8];
    std::uint64_t context;
};
static_assert(offsetof(TlsBlock, context) == 0x12A8);
inline constexpr std::uint32_t kTlsSlots = 64;

struct GraphicsContext {
    std::uint8_t unknown_00[0x121A4];
    std::uint8_t recording; // 1 while a call of the library's is under way
    std::uint8_t unknown_121a5[3];
};
static_assert(offsetof(GraphicsContext, recording) == 0x121A4);

struct StateRange {
    std::uint64_t range; // all of it
    std::uint64_t zero;
};
inline constexpr std::uint64_t kAllOfIt = 0x0000FFFFFFFFFFFF;
inline constexpr std::uint32_t kCopySource = 280;
inline constexpr std::uint32_t kCopyDestination = 281;
inline constexpr std::uint32_t kShaderRead = 259;

struct CopyRecord {
    std::uint64_t zero_00;
    std::uint64_t image;
    std::uint64_t zero_10;
    std::uint64_t all_ones;
    std::uint64_t zero_20[3];
    std::uint64_t last; // 0xFFFFFFFF
};
static_assert(sizeof(CopyRecord) == 64 && offsetof(CopyRecord, image) == 8 && offsetof(CopyRecord, last) == 56);
inline constexpr std::uint32_t kEverySubresource = 0xFFFFFFFF;

} // namespace standin::layout::phone_draw
