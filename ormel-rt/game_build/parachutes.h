// Crew parachutes in the measured game build: the four game functions the mod calls
// for them, and the leading bytes each must start with before the mod calls any of
// them. Every value is an offset from the game image base.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// (ped object, 1, 0, 8): gives the ped a parachute pack.
inline constexpr u64 kFnGiveParachute = 0xD30540;
// (the ped object's id for the component lookups) -> the ped's pack record, 0 for none.
inline constexpr u64 kFnParachutePack = 0x50A1750;
// (ped object) -> not 0 when the ped has a parachute.
inline constexpr u64 kFnHasParachute = 0x4EAD890;
// (ped object) -> the game's parachute state, negative while none is in use.
inline constexpr u64 kFnParachuteState = 0x2145540;

struct LeadingBytes {
    u64 offset;
    u8 count;
    std::array<u8, 19> bytes;
};

// Compared in this order; the first mismatch switches crew parachutes off for the run.
inline constexpr std::array<LeadingBytes, 4> kParachuteFunctionHeads = {{
    // mov [rsp+8], rbx; mov [rsp+10h], rbp; mov [rsp+18h], rsi; nop dword [rax]
    {kFnGiveParachute,
     18,
     {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x6C, 0x24, 0x10, 0x48, 0x89, 0x74, 0x24, 0x18, 0x0F, 0x1F, 0x00}},
    // mov [rsp+8], rbx; mov [rsp+10h], rsi
    {kFnParachutePack, 10, {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x74, 0x24, 0x10}},
    // mov [rsp+8], rbx; mov [rsp+10h], rbp; mov [rsp+18h], rsi; nop
    {kFnHasParachute,
     16,
     {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x6C, 0x24, 0x10, 0x48, 0x89, 0x74, 0x24, 0x18, 0x90}},
    // mov rax, rsp; mov [rax+8], rbx; mov [rax+10h], rbp; mov [rax+18h], rsi; mov [rax+20h], rdi
    {kFnParachuteState,
     19,
     {0x48, 0x8B, 0xC4, 0x48, 0x89, 0x58, 0x08, 0x48, 0x89, 0x68, 0x10, 0x48, 0x89, 0x70, 0x18, 0x48, 0x89, 0x78, 0x20}},
}};

} // namespace ormel::game_build
