// Crew parachute functions: the library's binding against the stand-in game's own table,
// entry by entry, with the leading bytes the library checks before it calls them.
#include <gtest/gtest.h>

#include <iterator>

#include "ormel-rt/game_build/parachutes.h"
#include "standin/game/layout/parachutes.h"

namespace {

namespace gb = ormel::game_build;
namespace sp = standin::layout::parachutes;

TEST(BindingParachutes, FunctionsAndTheBytesTheyStartWith) {
    const struct {
        ormel::u64 offset;
        sp::Fn fn;
    } expected[] = {
        {gb::kFnGiveParachute, sp::Fn::GiveParachute},
        {gb::kFnParachutePack, sp::Fn::ParachutePack},
        {gb::kFnHasParachute, sp::Fn::HasParachute},
        {gb::kFnParachuteState, sp::Fn::ParachuteState},
    };
    ASSERT_EQ(gb::kParachuteFunctionHeads.size(), std::size(sp::kRoutines));
    ASSERT_EQ(std::size(expected), std::size(sp::kRoutines));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const gb::LeadingBytes& lib = gb::kParachuteFunctionHeads[i];
        const sp::Routine& game = sp::kRoutines[i];
        SCOPED_TRACE(game.name);
        EXPECT_EQ(game.fn, expected[i].fn);
        EXPECT_EQ(lib.offset, expected[i].offset);
        EXPECT_EQ(game.rva, expected[i].offset);
        ASSERT_EQ(lib.count, game.head_size);
        for (std::size_t b = 0; b < lib.count; ++b)
            EXPECT_EQ(lib.bytes[b], game.head[b]) << b;
    }
}

} // namespace
