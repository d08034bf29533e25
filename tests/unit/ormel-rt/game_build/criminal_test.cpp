// The criminal profile values, their raw tiers and the value that means "not in use", in
// the library's binding against the stand-in game's own table.
#include <gtest/gtest.h>

#include "ormel-rt/game_build/world.h"
#include "standin/game/layout/criminal.h"

namespace {

namespace gb = ormel::game_build;
namespace sc = standin::layout::criminal;

TEST(BindingCriminal, ValuesAndTiers) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gb::kCriminalStatusValues[i], sc::kStatusValues[i]) << i;
        EXPECT_EQ(gb::kCriminalStatusTiers[i], sc::kRawTiers[i]) << i;
    }
    EXPECT_EQ(gb::kCriminalStatusNext, sc::kNotInUse);
}

} // namespace
