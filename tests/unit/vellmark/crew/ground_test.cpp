// The height a crew ped or a vehicle is put at in the stand-in world: the ground under
// the point, else a probe that hits, else the game's water height there, each 0.4 m up;
// else the point's own height.
#include "tests/unit/vellmark/crew_world.h"
#include "vellmark/crew/ground.h"

namespace {

using namespace ormel;

class GroundHeight : public CrewWorld {};

TEST_F(GroundHeight, TheFirstWayThatAnswers) {
    EXPECT_FLOAT_EQ(ground_z_at(50, 50, 7), 7.0f); // nothing answers
    // Out of reach of the ground query and the probe: only the water height answers.
    game().add_ground({40, 40, 60, 60, 100});
    EXPECT_FLOAT_EQ(ground_z_at(50, 50, 7), 100.4f);
    game().add_ground({40, 40, 60, 60, 3});
    EXPECT_FLOAT_EQ(ground_z_at(50, 50, 7), 3.4f);
}

} // namespace
