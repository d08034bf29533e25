// The stand-in game's own description of the crew parachute functions of the game build
// it plays: where they are and the instructions each starts with (the library checks
// them before it calls any). Written independently of the library's binding; a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin::layout::parachutes {

enum class Fn : std::uint16_t { GiveParachute, ParachutePack, HasParachute, ParachuteState, Count };

// The head runs as it is (it only writes the caller's spill area and rax), then a jump
// goes on to the stand-in's simulation with every argument register untouched.
struct Routine {
    Fn fn;
    std::uint32_t rva;
    const char* name; // as it appears in the call log
    std::uint8_t head[19];
    std::uint8_t head_size;
};

inline constexpr Routine kRoutines[] = {
    {Fn::GiveParachute,
     0x00D30540,
     "give_parachute",
     {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x6C, 0x24, 0x10, 0x48, 0x89, 0x74, 0x24, 0x18, 0x0F, 0x1F, 0x00},
     18},
    {Fn::ParachutePack, 0x050A1750, "parachute_pack", {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x74, 0x24, 0x10}, 10},
    {Fn::HasParachute,
     0x04EAD890,
     "has_parachute",
     {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x89, 0x6C, 0x24, 0x10, 0x48, 0x89, 0x74, 0x24, 0x18, 0x90},
     16},
    {Fn::ParachuteState,
     0x02145540,
     "parachute_state",
     {0x48, 0x8B, 0xC4, 0x48, 0x89, 0x58, 0x08, 0x48, 0x89, 0x68, 0x10, 0x48, 0x89, 0x70, 0x18, 0x48, 0x89, 0x78, 0x20},
     19},
};
static_assert(sizeof kRoutines / sizeof kRoutines[0] == static_cast<std::size_t>(Fn::Count));

// The give function's three words after the ped.
inline constexpr std::uint32_t kGiveArgs[3] = {1, 0, 8};

} // namespace standin::layout::parachutes
