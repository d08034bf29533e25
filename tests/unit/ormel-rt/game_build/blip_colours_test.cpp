// The crew markers' map colours, in the library's binding against the stand-in game's
// own list.
#include <gtest/gtest.h>

#include "ormel-rt/game_build/blip_colours.h"
#include "standin/game/layout/blip_colours.h"

namespace {

namespace gb = ormel::game_build;
namespace bc = standin::layout::blip_colours;

TEST(BindingBlipColours, EveryColour) {
    EXPECT_EQ(gb::kBlipColourRed, bc::kRed);
    EXPECT_EQ(gb::kBlipColourBlue, bc::kBlue);
    EXPECT_EQ(gb::kBlipColourYellow, bc::kYellow);
    EXPECT_EQ(gb::kBlipColourPurple, bc::kPurple);
    EXPECT_EQ(gb::kBlipColourGreen, bc::kGreen);
    EXPECT_EQ(gb::kCrewMarkerSprite, bc::kCrewMarkerSprite);
}

} // namespace
