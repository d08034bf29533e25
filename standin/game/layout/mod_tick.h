// The stand-in game's own description of what the mod's tick reads: the game clock,
// the byte whose low bit says the game holds its clock still, and the led jobs'
// target sprite. Written independently of the library's binding; a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::mod_tick {

enum class Data : std::uint16_t { ClockHour, ClockMinute, ClockFrozen, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::ClockHour, 0x0AB5CDD0, 4},
    {Data::ClockMinute, 0x0AB5CDD4, 4},
    {Data::ClockFrozen, 0x092E0031, 1},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

inline constexpr std::uint8_t kClockFrozenMask = 0x01;
inline constexpr std::uint32_t kTargetSprite = 0x1857A152;

// One game minute per two seconds of play, as the game's own clock runs.
inline constexpr std::uint64_t kMsPerGameMinute = 2000;

} // namespace standin::layout::mod_tick
