/*
 * Looks up the paint row and the map colour of a gang colour index, taking any u8 without reading
 * past the table.
 */
#include "vellmark/investments/gang_colours.h"

#include "ormel-rt/game_build/blip_colours.h"

namespace ormel {

const GangColour& gang_colour(u8 index) { return kGangColours[index < kGangColourCount ? index : kStockPaint]; }

u32 gang_blip_colour(u8 index) {
    namespace gb = game_build;
    switch (index) {
    case 1: return gb::kBlipColourRed;
    case 2:
    case 8: return gb::kBlipColourBlue;
    case 4:
    case 6: return gb::kBlipColourYellow;
    case 5:
    case 7: return gb::kBlipColourPurple;
    // Green (3), Black (9) and White (10) end here too.
    default: return gb::kBlipColourGreen;
    }
}

} // namespace ormel
