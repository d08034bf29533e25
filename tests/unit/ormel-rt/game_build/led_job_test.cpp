// What a led job asks of the game, in the library's binding against the stand-in game's
// own list.
#include <gtest/gtest.h>

#include "ormel-rt/game_build/led_job.h"
#include "standin/game/layout/led_job.h"

namespace {

namespace gb = ormel::game_build;
namespace lj = standin::layout::led_job;

TEST(BindingLedJob, GroupsModelsBlipAndControls) {
    ASSERT_EQ(gb::kGuardGroups.size(), std::size(lj::kGuardGroups));
    for (std::size_t i = 0; i < gb::kGuardGroups.size(); ++i)
        EXPECT_EQ(gb::kGuardGroups[i], lj::kGuardGroups[i]) << i;
    ASSERT_EQ(gb::kGuardFallbackModels.size(), std::size(lj::kFallbackGuardModels));
    for (std::size_t i = 0; i < gb::kGuardFallbackModels.size(); ++i)
        EXPECT_EQ(gb::kGuardFallbackModels[i], lj::kFallbackGuardModels[i]) << i;
    EXPECT_EQ(gb::kEnemyBlipSprite, lj::kEnemyBlipSprite);
    EXPECT_EQ(gb::kFightStartControls[0], lj::kAimControl);
    EXPECT_EQ(gb::kFightStartControls[1], lj::kFireControl);
}

} // namespace
