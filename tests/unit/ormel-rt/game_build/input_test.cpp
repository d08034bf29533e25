// The game's keyboard state: the library's binding against the stand-in game's own table.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/input.h"
#include "standin/game/layout/input.h"

namespace {

namespace gb = ormel::game_build;
namespace si = standin::layout::input;

TEST(BindingInput, KeyState) {
    EXPECT_EQ(gb::kKeyStateHalvesOffset, si::kKeyStateHalvesRva);
    EXPECT_EQ(gb::kKeyStateFlipIndexOffset, si::kKeyStateFlipRva);
}

} // namespace
