// The commands the mod finds by hash: the library's binding against the stand-in
// game's own table.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/vehicles.h"
#include "standin/game/layout/mod_commands.h"

namespace {

namespace gb = ormel::game_build;
namespace sm = standin::layout::mod_commands;
using ormel::u64;

TEST(BindingModCommands, Hashes) {
    const u64 library_hashes[] = {gb::kHashNewPedDefaultsA,      gb::kHashNewPedDefaultsB,    gb::kHashHeliFlyTo,
                                  gb::kHashDriveToPoint,         gb::kHashBoatDriveTo,        gb::kHashSetEntityFrozen,
                                  gb::kHashOpenParachute,        gb::kHashSetVehicleOnWheels, gb::kHashClearPedTasks,
                                  gb::kHashNearestRoadNode,      gb::kHashSetVehicleDoorLock, gb::kHashCombatReadyA,
                                  gb::kHashCombatReadyB,         gb::kHashCombatReadyC,       gb::kHashIsPointOccupied,
                                  gb::kHashPedRelationshipGroup, gb::kHashPedInCombatWith,    gb::kHashHoldToOrdersA,
                                  gb::kHashHoldToOrdersB,        gb::kHashPedIsHuman,         gb::kHashPartnerPed};
    ASSERT_EQ(std::size(sm::kHashedCommands), std::size(library_hashes));
    for (size_t i = 0; i < std::size(library_hashes); ++i)
        EXPECT_EQ(library_hashes[i], sm::kHashedCommands[i].hash) << sm::kHashedCommands[i].name;
}

TEST(BindingModCommands, PedHandleKindWord) { EXPECT_EQ(gb::kPedHandleKindWord, sm::kPedHandleKindWord); }

// The words the orders carry and the road-node types the stand-in tells apart.
TEST(BindingModCommands, OrderWords) {
    // Non-fatal checks, so one wrong word does not hide the others.
    EXPECT_EQ(gb::kFlightMode, sm::kFlightMode);
    EXPECT_EQ(gb::kFlightRadius, sm::kFlightRadius);
    EXPECT_EQ(gb::kFlightUnset, sm::kFlightUnset);
    EXPECT_EQ(gb::kFlightLandFlag, sm::kFlightLandFlag);
    EXPECT_EQ(gb::kDriveMode, sm::kDriveMode);
    EXPECT_EQ(gb::kDriveStraightLine, sm::kDriveStraightLine);
    EXPECT_EQ(gb::kBoatMode, sm::kBoatMode);
    EXPECT_EQ(gb::kBoatStyle, sm::kBoatStyle);
    EXPECT_EQ(gb::kRoadNodeRange, sm::kRoadNodeRange);
    EXPECT_EQ(gb::kRoadNodesAll, sm::kRoadNodesAll);
    EXPECT_EQ(gb::kRoadNodesMajor, sm::kRoadNodesMajor);
}

} // namespace
