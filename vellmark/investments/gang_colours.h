// The gang colours: what gang vehicles are painted in and what colour crew markers
// take on the map.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct GangColour {
    std::string_view name;
    u8 r = 0;
    u8 g = 0;
    u8 b = 0;
};

inline constexpr u8 kGangColourCount = 11;
// Index 0 leaves vehicles in the game's own paint.
inline constexpr u8 kStockPaint = 0;

inline constexpr GangColour kGangColours[kGangColourCount] = {
    {"Stock paint", 0, 0, 0}, {"Red", 200, 16, 30},     {"Blue", 20, 60, 210},    {"Green", 20, 150, 50},
    {"Yellow", 250, 200, 20}, {"Purple", 120, 30, 200}, {"Orange", 240, 110, 10}, {"Pink", 240, 60, 160},
    {"Teal", 0, 170, 170},    {"Black", 14, 14, 16},    {"White", 235, 235, 235},
};

// Whether vehicles get painted at all in this colour (not stock paint, not past the table).
constexpr bool gang_colour_paints(u8 index) { return index != kStockPaint && index < kGangColourCount; }

// The row of a colour index; an index past the table reads as stock paint.
const GangColour& gang_colour(u8 index);

// The map colour of crew markers: a few game colours stand in for the eleven paints;
// stock paint and any index past the table take the green of the gang-vehicle blips.
u32 gang_blip_colour(u8 index);

} // namespace ormel
