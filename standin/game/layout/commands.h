// The stand-in game's own description of its script-command handlers: the call
// record they read, the handlers at fixed offsets (the two relationship handlers laid
// out as the game's are), the profile commands found by hash, and the image view of
// the measured build. Written independently of the library's binding; a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::commands {

enum class Fn : std::uint16_t { RelationshipGroupKnown, Count };

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::RelationshipGroupKnown, 0x00113960, "relationship_group_known", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Script commands at fixed offsets. The two relationship handlers are laid out as
// the game's are, hash block included.
enum class Cmd : std::uint16_t {
    SetPedRelationshipGroup,
    SetPedDefaultRelationshipGroup,
    DisableControl,
    ControlActive,
    Count
};

struct CommandSlot {
    Cmd cmd;
    std::uint32_t rva;
    std::uint64_t hash; // loaded in the handler's negative-count block; 0 when the handler has none
    std::uint32_t hash_load_rva;
    const char* name;
    std::uint32_t arg_words;
    std::uint32_t result_words;
};

inline constexpr CommandSlot kCommands[] = {
    {Cmd::SetPedRelationshipGroup, 0x04BDA5D0, 0x7D62226D37F58B53ull, 0x04BDA617, "set_ped_relationship_group", 3, 0},
    {Cmd::SetPedDefaultRelationshipGroup, 0x04BDA570, 0xAE786617524C0DF9ull, 0x04BDA5B7,
     "set_ped_default_relationship_group", 3, 0},
    {Cmd::DisableControl, 0x04BC94F0, 0, 0, "disable_control", 3, 0},
    {Cmd::ControlActive, 0x04BCF600, 0, 0, "control_active", 2, 1},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// The relationship handlers' first sixteen bytes.
inline constexpr std::uint8_t kRelationshipPrologue[16] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x38, 0x83, 0x79,
                                                           0x10, 0x00, 0x48, 0x89, 0xCE, 0x78, 0x35, 0x48};

// Script commands found by hash; their handlers are generated in the private code
// area in the shape the hash scan recognises.
struct HashedCommand {
    std::uint64_t hash;
    const char* name;
    std::uint32_t arg_words;
    std::uint32_t result_words;
};

inline constexpr HashedCommand kHashedCommands[] = {
    {0x6FD083FFCF8D1155ull, "read_profile_stat", 1, 1},
    {0x4FA3A918D3A62600ull, "write_profile_stat", 2, 0},
    {0xB99BA0E3611EFFBBull, "prepare_profile_stat", 2, 1},
    {0xDBC5FD94E329B1B7ull, "profile_stat_before", 1, 1},
};

// Decoys the scan must not take: a hash two different functions load, and a
// hash loaded by a handler in the host's own executable section.
inline constexpr std::uint64_t kAmbiguousHash = 0x0BADC0DE0BADC0DEull;
inline constexpr std::uint64_t kHostSectionHash = 0x05EC7105EC7105ECull;

// The call record a script-command handler receives.
struct CommandCall {
    std::uint64_t* args;
    std::uint64_t* results;
    std::uint32_t arg_count;
    std::uint32_t result_count;
};
static_assert(offsetof(CommandCall, arg_count) == 0x10 && offsetof(CommandCall, result_count) == 0x14);

// The measured build's code range and exception table, as its headers give them.
inline constexpr std::uint32_t kTextRva = 0x1000;
inline constexpr std::uint32_t kTextEnd = 0x05F40966;
inline constexpr std::uint32_t kExceptionTableRva = 0x0ABCF000;
inline constexpr std::uint32_t kFixedExceptionCount = 299257;

} // namespace standin::layout::commands
