// The commands the mod finds by hash: the library's binding against the stand-in
// game's own table.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/mod_commands.h"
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

} // namespace
