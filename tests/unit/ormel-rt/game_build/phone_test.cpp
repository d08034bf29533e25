// Controls the phone holds back: the library's binding against the stand-in game's
// own table, entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ormel-rt/game_build/phone.h"
#include "standin/game/layout/pads.h"
#include "standin/game/layout/phone.h"

namespace {

namespace gb = ormel::game_build;
namespace sp = standin::layout::phone;

TEST(BindingPhone, HeldAndKeptControls) {
    ASSERT_EQ(gb::kPhoneHeldControls.size(), std::size(sp::kHeldWhilePhoneUp));
    for (size_t i = 0; i < gb::kPhoneHeldControls.size(); ++i)
        EXPECT_EQ(gb::kPhoneHeldControls[i], sp::kHeldWhilePhoneUp[i]) << i;
    ASSERT_EQ(gb::kPhoneKeptControls.size(), std::size(sp::kLeftToTheGame));
    for (size_t i = 0; i < gb::kPhoneKeptControls.size(); ++i)
        EXPECT_EQ(gb::kPhoneKeptControls[i], sp::kLeftToTheGame[i]) << i;
    // The blanket hold is the stand-in's menu list less what the phone leaves to the game.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t c : standin::layout::pads::kMenuHeldControls)
        if (std::find(std::begin(sp::kLeftToTheGame), std::end(sp::kLeftToTheGame), c) == std::end(sp::kLeftToTheGame))
            expected.push_back(c);
    EXPECT_EQ(std::vector<std::uint32_t>(gb::kPhoneBlanketControls.begin(), gb::kPhoneBlanketControls.end()), expected);
}

} // namespace
