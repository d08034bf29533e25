// Script-command handlers of the measured game build: the call record they read,
// the code shape the command-table scan recognises, the fallback image view, and
// the commands the framework calls at fixed offsets or by hash.
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// The call record a handler receives as its only argument.
inline constexpr u64 kCallArgsField = 0x00;        // u64 address of the argument words
inline constexpr u64 kCallResultsField = 0x08;     // u64 address of the result words
inline constexpr u64 kCallArgCountField = 0x10;    // u32
inline constexpr u64 kCallResultCountField = 0x14; // u32
inline constexpr u32 kCallResultWords = 8;

// Handler shape: near its start a handler tests the argument count
// (cmp dword [rcx+0x10], 0) and jumps when negative to a block that loads the
// command's hash as a 64-bit immediate.
inline constexpr std::array<u8, 4> kArgCountTest = {0x83, 0x79, 0x10, 0x00};
inline constexpr u32 kArgCountTestLastOffset = 64;                   // the test counts at offsets 0 to 64
inline constexpr u32 kHandlerHeadBytes = 77;                         // bytes read at a function's start
inline constexpr std::array<u32, 2> kNegativeJumpPositions = {4, 7}; // after the test's offset
inline constexpr u8 kShortJumpIfNegative = 0x78;
inline constexpr std::array<u8, 2> kLongJumpIfNegative = {0x0F, 0x88};
inline constexpr u32 kHashBlockBytes = 50;     // bytes read at the jump's target
inline constexpr u32 kHashLoadLastOffset = 39; // the load counts at offsets 0 to 39
inline constexpr u8 kHashLoadRexMask = 0xFE;   // REX.W or REX.WB
inline constexpr u8 kHashLoadRex = 0x48;
inline constexpr u8 kHashLoadOpcodeMask = 0xF8; // mov r64, imm64
inline constexpr u8 kHashLoadOpcode = 0xB8;
inline constexpr u32 kExceptionEntryBytes = 12; // begin, end, unwind info (u32 each)

// Image view used when neither the host's game table nor the image headers give one.
inline constexpr u32 kFallbackCodeStart = 0x1000;
inline constexpr u32 kFallbackCodeEnd = 0x5F40966;
inline constexpr u32 kFallbackExceptionTable = 0xABCF000;
inline constexpr u32 kFallbackExceptionCount = 299257;

// A named command of the measured build, with the bytes that identify its handler.
struct CommandRecord {
    std::string_view name;
    std::string_view second_name;
    std::array<u8, 16> prologue;
    u64 handler;
    std::string_view id_name;
    std::array<u8, 2> hash_load; // followed by the hash's eight bytes
    u64 hash;
    u64 hash_load_offset;
};

inline constexpr std::array<u8, 16> kRelationshipHandlerPrologue = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x38, 0x83, 0x79,
                                                                    0x10, 0x00, 0x48, 0x89, 0xCE, 0x78, 0x35, 0x48};

// Both are called, in this order, to put a ped into a relationship group.
inline constexpr std::array<CommandRecord, 2> kRelationshipRecords = {{
    {"SET_PED_RELATIONSHIP_GROUP",
     "SET_PED_RELATIONSHIP_GROUP",
     kRelationshipHandlerPrologue,
     0x4BDA5D0,
     "SET_PED_RELATIONSHIP_GROUP_ID",
     {0x48, 0xB9},
     0x7D62226D37F58B53,
     0x4BDA617},
    {"SET_PED_DEFAULT_RELATIONSHIP_GROUP",
     "SET_PED_DEFAULT_RELATIONSHIP_GROUP",
     kRelationshipHandlerPrologue,
     0x4BDA570,
     "SET_PED_DEFAULT_RELATIONSHIP_GROUP_ID",
     {0x48, 0xB9},
     0xAE786617524C0DF9,
     0x4BDA5B7},
}};

// (group hash) -> non-zero when the game knows the group.
inline constexpr u64 kFnRelationshipGroupKnown = 0x113960;

// Game controls: (0, control hash, 1) holds a control back for this frame;
// (0, control hash) -> 1 result, non-zero while the control is active.
inline constexpr u64 kCmdDisableControl = 0x4BC94F0;
inline constexpr u64 kCmdControlActive = 0x4BCF600;
// The control that passenger boarding holds back.
inline constexpr u32 kBoardingBlockedControl = 0xFEFAB9B4;

// Profile values, by command hash: (value hash) -> 1 result; (value hash, f32).
inline constexpr u64 kHashReadProfileStat = 0x6FD083FFCF8D1155;
inline constexpr u64 kHashWriteProfileStat = 0x4FA3A918D3A62600;
// Before a criminal status value is matched: (value hash, 0) -> 1 result, not used; and
// (value hash) -> 1 result, the value before the change (its f32 bits in the low word).
inline constexpr u64 kHashPrepareProfileStat = 0xB99BA0E3611EFFBB;
inline constexpr u64 kHashProfileStatBefore = 0xDBC5FD94E329B1B7;

} // namespace ormel::game_build
