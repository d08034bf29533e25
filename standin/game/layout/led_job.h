// The stand-in game's own list of what a led job asks of the game: the guard groups in
// the order they are tried, the fallback guard models, the enemy blip's sprite and the
// two fight controls. Written independently of the library's binding; a test compares
// the two entry by entry.
#pragma once

#include <cstdint>

namespace standin::layout::led_job {

// "HATES_PLAYER", "CRIMINAL", "GANG_1", "GANG_2", "MISSION_2", "AGGRESSIVE_INVESTIGATE".
inline constexpr std::uint32_t kGuardGroups[6] = {0x84DCFAAD, 0xB94FC338, 0x4325F88A,
                                                  0x11DE95FC, 0x0DCD64D6, 0xEB47D4E0};
inline constexpr std::uint64_t kFallbackGuardModels[4] = {0x0F020235CF8C75C3, 0x15F5FCD02A72293B, 0x38F72C4759165F35,
                                                          0xA818DEF90575E389};
inline constexpr std::uint32_t kEnemyBlipSprite = 0x318C617C;
inline constexpr std::uint32_t kAimControl = 0x07CE1E61;
inline constexpr std::uint32_t kFireControl = 0xF84FA74F;

} // namespace standin::layout::led_job
