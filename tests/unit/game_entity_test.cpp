/*
 * Spawns a ped at a known place, then checks that its position reads back and that its script
 * handle leads back to the same entity.
 */
#include <bit>
#include <cmath>
#include <functional>

#include "game_fixture_world.h"
#include "ormel-rt/engine.h"
#include "ormel/game/entity_reads.h"
#include "ormel/game/entity_writes.h"
#include "ormel/game/handles.h"

namespace {

using namespace ormel;
using standin::EntitySpec;
using standin::Kind;

class GameEntity : public GameWorld {};

TEST_F(GameEntity, SmokePositionOfASpawnedPed) {
    auto p = game().spawn(Kind::Ped, EntitySpec{{100.5f, -40.25f, 7}, 0.5f});
    Vec3 pos = ped_position(ped(p)).value();
    // These coordinates are exact in binary floating point, so no tolerance is needed.
    EXPECT_EQ(pos, (Vec3{100.5f, -40.25f, 7}));
    auto h = script_handle(ped(p)).value();
    EXPECT_EQ(entity_from_handle(h).value(), entity(p));
}

} // namespace
