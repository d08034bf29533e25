// What a job the boss leads on site asks of the measured game build: the relationship
// groups placed guards are tried in, the guard models used when no one is around to copy,
// the enemies' map blip, and the two controls that start the fight when both are active.
// Whether a group exists is asked through kFnRelationshipGroupKnown (commands.h).
#pragma once

#include <array>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/command_hash.h"

namespace ormel::game_build {

// Tried in this order; the first the game knows is the guards' group.
inline constexpr std::array<u32, 6> kGuardGroups = {
    joaat_lower("HATES_PLAYER"), joaat_lower("CRIMINAL"),  joaat_lower("GANG_1"),
    joaat_lower("GANG_2"),       joaat_lower("MISSION_2"), joaat_lower("AGGRESSIVE_INVESTIGATE"),
};

inline constexpr std::array<u64, 4> kGuardFallbackModels = {0x0F020235CF8C75C3, 0x15F5FCD02A72293B, 0x38F72C4759165F35,
                                                            0xA818DEF90575E389};

// An enemy's blip (painted with kBlipColourRed).
inline constexpr u32 kEnemyBlipSprite = 0x318C617C;

// Both active on pad 0: the boss is aiming and firing.
inline constexpr std::array<u32, 2> kFightStartControls = {0x07CE1E61, 0xF84FA74F};

} // namespace ormel::game_build
