// Pads and controls of the measured game build: the game's own pad records, the
// player-controls routines with the bytes that identify them, and the blanket
// list of controls held back while a framework menu owns the input. Every value is
// an offset from the game image base unless it says it is a field offset.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// The game's four pad records, one after the other.
inline constexpr u64 kPadRecords = 0x9AB1CE0;
inline constexpr u64 kPadRecordBytes = 0x4B0;
inline constexpr u32 kPadRecordCount = 4;
// A record counts when its first 8 bytes hold the image base plus this offset (its
// type word) and its connected byte is 1.
inline constexpr u64 kPadRecordTypeWord = 0x65F1CC0;
inline constexpr u64 kPadRecordConnectedField = 0x28; // u8
inline constexpr u8 kPadRecordConnected = 1;
inline constexpr u64 kPadRecordStickXField = 0x498;  // f32, -1..1, right positive
inline constexpr u64 kPadRecordStickYField = 0x49C;  // f32, -1..1, the opposite way to the pad state's
inline constexpr u64 kPadRecordButtonsField = 0x4A8; // u32

// The record's button bits and the XInput bits they stand for.
struct PadRecordButton {
    u32 record_bit;
    u16 xinput_bit;
};
inline constexpr std::array<PadRecordButton, 14> kPadRecordButtons = {{
    {1u << 2, 0x0100},  // LB
    {1u << 3, 0x0200},  // RB
    {1u << 4, 0x8000},  // Y
    {1u << 5, 0x2000},  // B
    {1u << 6, 0x1000},  // A
    {1u << 7, 0x4000},  // X
    {1u << 8, 0x0020},  // View
    {1u << 9, 0x0040},  // LS
    {1u << 10, 0x0080}, // RS
    {1u << 11, 0x0010}, // Menu
    {1u << 12, 0x0001}, // Up
    {1u << 13, 0x0008}, // Right
    {1u << 14, 0x0002}, // Down
    {1u << 15, 0x0004}, // Left
}};

// (pad index) -> the player's controls object, or something implausible.
inline constexpr u64 kFnPlayerControls = 0xA335F0;
inline constexpr std::array<u8, 13> kPlayerControlsHead = {0x48, 0x83, 0xEC, 0x28, 0x89, 0xCA, 0x48,
                                                           0x8B, 0x0D, 0x3B, 0x38, 0x12, 0x0A};
// (controls object, frames, u32 read at kControlsDisableAllMode) -> nothing.
inline constexpr u64 kFnControlsDisableAllFor = 0x2233910;
inline constexpr std::array<u8, 14> kControlsDisableAllForHead = {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20,
                                                                  0x83, 0xB9, 0x1C, 0x38, 0x00, 0x00, 0x00};
inline constexpr u32 kControlsDisableAllFrames = 120;
inline constexpr u64 kControlsDisableAllMode = 0xA9B3F54; // u32

// The controls held back (through the control-disable command, kCmdDisableControl)
// on every frame a framework menu owns the input, in the order they are held.
inline constexpr std::array<u32, 144> kBlanketControls = {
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

} // namespace ormel::game_build
