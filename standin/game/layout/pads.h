// The stand-in game's own description of its pads and player controls: the four
// pad records, the two player-control routines with the bytes they start with, and
// the controls held back while a mod's menu owns the input. Written independently
// of the library's binding; a test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::pads {

// Routines whose first bytes the library checks: they start with the game's own
// instructions and then call the stand-in's simulation.
enum class Fn : std::uint16_t { PlayerControls, ControlsDisableAllFor, Count };

struct Routine {
    Fn fn;
    std::uint32_t rva;
    const char* name; // as it appears in the call log
    std::uint8_t head[14];
    std::uint8_t head_size;
};

inline constexpr Routine kRoutines[] = {
    // sub rsp, 0x28; mov edx, ecx; mov rcx, [rip + 0x0A12383B] (the player slot)
    {Fn::PlayerControls,
     0x00A335F0,
     "player_controls",
     {0x48, 0x83, 0xEC, 0x28, 0x89, 0xCA, 0x48, 0x8B, 0x0D, 0x3B, 0x38, 0x12, 0x0A},
     13},
    // push rsi; push rdi; push rbx; sub rsp, 0x20; cmp dword [rcx + 0x381C], 0
    {Fn::ControlsDisableAllFor,
     0x02233910,
     "controls_disable_all_for",
     {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x83, 0xB9, 0x1C, 0x38, 0x00, 0x00, 0x00},
     14},
};
static_assert(sizeof kRoutines / sizeof kRoutines[0] == static_cast<std::size_t>(Fn::Count));

// The controls object's field the second routine's head reads.
inline constexpr std::uint32_t kControlsBlockedField = 0x381C;
inline constexpr std::uint32_t kControlsObjectBytes = 0x3820;
// How long the game holds its controls back when a mod asks for all of them.
inline constexpr std::uint32_t kDisableAllFrames = 120;

// Controls the game is asked to hold back, in this order, on every frame a mod's
// menu owns the input.
inline constexpr std::uint32_t kMenuHeldControls[144] = {
    0x4CF871D0, 0xD2EE3B1E, 0x82196002, 0x3ABBE990, 0xD25EFDCD, 0xDC264018, 0xDD833287, 0xD2C28BB4, 0xBE354011,
    0x68F04D71, 0x03136198, 0x7CDDBE3E, 0xA1A6ECB5, 0xB5380F59, 0x4FA6140C, 0x977E4D98, 0x3D192A64, 0xE31C6A41,
    0x8E9CB888, 0x8DDDC16E, 0xD0910414, 0x4CE9B3CB, 0x80F28E95, 0xAC4BD4F1, 0xFCCCCBD8, 0x16B3B441, 0x911CB09E,
    0x4403F97F, 0xAD7FCC5B, 0x65F9EC5B, 0x43DBF61F, 0x308588E6, 0xFBD7B3E6, 0x6319DB71, 0x05CA7C52, 0xA65EBAB4,
    0xDEB34313, 0xC7B5340A, 0x156F7119, 0xD82E0BD2, 0x4A903C11, 0x972F8D1E, 0x580C4473, 0x080B8809, 0x4D8FB4C1,
    0xFDA83190, 0x8FD015D8, 0xD27782E3, 0x7065027D, 0xB4E465B4, 0xA987235F, 0xD2047988, 0x9959A6F0, 0x7F8D09B8,
    0xE6CB2F9E, 0x827E9EE8, 0xD9D0E1C0, 0x8FFC75D6, 0xDB096B85, 0xDE794E3E, 0xCEFD9220, 0xB73BCA77, 0xF19BE385,
    0x07CE1E61, 0x0283C582, 0xF84FA74F, 0x406ADFAE, 0xE30CD707, 0xB2F377E8, 0x215BD5F2, 0x72C288E6, 0x1BFC061D,
    0xB5EEEFB7, 0x2277FAE9, 0x73846677, 0x06052D11, 0xE6360A8E, 0xEB2AC491, 0xBE8593AF, 0xA1202C7B, 0xF8982F00,
    0x7DBCD016, 0x4E42696E, 0xFD0F0C2C, 0xCC1075A7, 0xD0842EDF, 0xF78D7337, 0x55B98C7D, 0xE4568AA1, 0xE40CE39E,
    0xCEE12B50, 0x6328239B, 0x7DCA9C75, 0xE8342FF2, 0xEBF53058, 0xFFBFF139, 0x272BD8BA, 0x948B3EA7, 0x5B9FD4E2,
    0x6E1F639B, 0xF1E2852C, 0x8A81C00C, 0xDEBD7EF6, 0x16D73E1D, 0x9DF54706, 0x97A8FD98, 0x65D24C98, 0x63A0D258,
    0xFEFAB9B4, 0xF1301666, 0x5B3690F2, 0xD7CAFCEF, 0xF4330038, 0xF1C341BA, 0x4915AC0A, 0x22E0F7E7, 0x9785CE13,
    0xCAE9B017, 0xD3D76761, 0x1036A436, 0xC870B7ED, 0xF03EE151, 0x585E942D, 0x7232BAB3, 0x084DFF95, 0x31589AD1,
    0xBD143FC6, 0x3C8AB570, 0xE67E1E57, 0x0DC15ADD, 0xB1DA5574, 0x1AF81D9E, 0x82A9B758, 0x37933367, 0x22A3B800,
    0xA4DB0458, 0x771D6E13, 0xE624C062, 0x91E9231C, 0x2B314A1E, 0x26E9CD17, 0xAADDC975, 0xD04E9FE2, 0xC8722109,
};

// The game's import of GameInput, which the stand-in writes into its image's import
// directory when asked to (GameInputCreate is the library's ordinal 1).
inline constexpr std::uint32_t kImportDirectoryRva = 0x067A0000;
inline constexpr std::uint32_t kImportDirectoryBytes = 0x1000;
inline constexpr std::uint16_t kGameInputCreateOrdinal = 1;

enum class Data : std::uint16_t { PadRecords, DisableAllMode, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::PadRecords, 0x09AB1CE0, 4 * 0x4B0},
    {Data::DisableAllMode, 0x0A9B3F54, 4},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

inline constexpr std::uint32_t kPadRecordCount = 4;
// A live record's first word: the image base plus this offset.
inline constexpr std::uint32_t kPadRecordMethodsRva = 0x065F1CC0;

struct PadRecord {
    std::uint64_t methods;
    std::uint8_t unknown_08[0x20];
    std::uint8_t connected; // 1 while a pad is there
    std::uint8_t unknown_29[0x498 - 0x29];
    float stick_x; // -1 left .. 1 right
    float stick_y; // -1 up .. 1 down
    std::uint8_t unknown_4a0[8];
    std::uint32_t buttons;
    std::uint8_t unknown_4ac[4];
};
static_assert(offsetof(PadRecord, connected) == 0x28 && offsetof(PadRecord, stick_x) == 0x498);
static_assert(offsetof(PadRecord, stick_y) == 0x49C && offsetof(PadRecord, buttons) == 0x4A8);
static_assert(sizeof(PadRecord) == 0x4B0);

// The record's button bits.
namespace button {
inline constexpr std::uint32_t LeftShoulder = 1u << 2;
inline constexpr std::uint32_t RightShoulder = 1u << 3;
inline constexpr std::uint32_t Y = 1u << 4;
inline constexpr std::uint32_t B = 1u << 5;
inline constexpr std::uint32_t A = 1u << 6;
inline constexpr std::uint32_t X = 1u << 7;
inline constexpr std::uint32_t View = 1u << 8;
inline constexpr std::uint32_t LeftStick = 1u << 9;
inline constexpr std::uint32_t RightStick = 1u << 10;
inline constexpr std::uint32_t Menu = 1u << 11;
inline constexpr std::uint32_t Up = 1u << 12;
inline constexpr std::uint32_t Right = 1u << 13;
inline constexpr std::uint32_t Down = 1u << 14;
inline constexpr std::uint32_t Left = 1u << 15;
} // namespace button

} // namespace standin::layout::pads
