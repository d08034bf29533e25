// Crew parachute support in the stand-in world: the functions checked once by their
// first bytes, a ped's parachute state read through them, and a game build without
// them answering "unknown" without a call.
#include "tests/unit/vellmark/crew_world.h"
#include "vellmark/followers/parachute_state.h"

namespace {

using namespace ormel;

class ParachuteSupport : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        testing_only::forget_parachute_probe();
    }
    void TearDown() override {
        testing_only::forget_parachute_probe();
        CrewWorld::TearDown();
    }
};

TEST_F(ParachuteSupport, AStateReadThroughTheGamesFunctions) {
    const standin::EntityRef p = game().spawn(standin::Kind::Ped, {{105, 200, 10}});
    EXPECT_TRUE(parachute_support_probe());
    EXPECT_EQ(ped_parachute_state(ped(p)), (ParachuteState{0, -1}));
    game().set_parachute(p, true, 2);
    EXPECT_EQ(ped_parachute_state(ped(p)), (ParachuteState{1, 2}));
    const Ped held = ped(p);
    game().remove(p);
    EXPECT_EQ(ped_parachute_state(held), (ParachuteState{2, 0})); // gone: unknown
}

TEST_F(ParachuteSupport, AnotherGameBuildSwitchesThemOffForTheRun) {
    const standin::EntityRef p = game().spawn(standin::Kind::Ped, {{105, 200, 10}});
    game().set_parachute(p, true, 2);
    game().set_parachute_code_as_built(false);
    EXPECT_FALSE(parachute_support_probe());
    EXPECT_EQ(ped_parachute_state(ped(p)), (ParachuteState{2, 0}));
    EXPECT_TRUE(game().calls_named("has_parachute").empty());
    EXPECT_TRUE(game().calls_named("parachute_state").empty());
    // The answer stays for the run, even once the code would match.
    game().set_parachute_code_as_built(true);
    EXPECT_FALSE(parachute_support_probe());
    EXPECT_EQ(log_count("vellmark: parachute functions not found in this game build: crew parachutes off"), 1u);
}

} // namespace
