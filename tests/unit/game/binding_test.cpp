// The library's game-build binding against the stand-in game's own table: a typo
// on either side fails here instead of agreeing with itself.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ormel-rt/command.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/input.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "standin/game/game_layout.h"

namespace {

namespace gb = ormel::game_build;
namespace sl = standin::layout;
using ormel::u64;

// The enumerator's integer value is the row index, with no search and no range check, so the rows
// of sl::kFunctions must stay in the order of sl::Fn. A row out of place makes this return another
// function's offset.
u64 rva(sl::Fn fn) { return sl::kFunctions[static_cast<int>(fn)].rva; }
// The same positional lookup for data: the rows of sl::kData follow the order of sl::Data.
u64 data(sl::Data d) { return sl::kData[static_cast<int>(d)].rva; }
// Returns the whole row by reference, because the relationship commands are compared on hash and
// hash_load_rva as well as on the offset.
const sl::CommandSlot& command(sl::Cmd c) { return sl::kFixedCommands[static_cast<int>(c)]; }

TEST(GameBinding, FunctionOffsets) {
    struct Pair {
        u64 binding;
        sl::Fn stand_in;
    };
    // A function shared by both sides needs a row here, or the loop over sl::kFunctions below
    // fails for its slot. The move and turn arrays are compared by position, so reordering them in
    // the binding also fails.
    const Pair pairs[] = {
        {gb::kFnScriptHandleOfObject, sl::Fn::ScriptHandleOfObject},
        {gb::kFnObjectOfScriptHandle, sl::Fn::ObjectOfScriptHandle},
        {gb::kFnPhysicsOfId, sl::Fn::PhysicsOfId},
        {gb::kFnReadVelocity, sl::Fn::ReadVelocity},
        {gb::kFnWriteVelocity, sl::Fn::WriteVelocity},
        {gb::kFnReadHealth, sl::Fn::ReadHealth},
        {gb::kFnSeatComponentOfId, sl::Fn::SeatComponentOfId},
        {gb::kFnVehicleOfId, sl::Fn::VehicleOfId},
        {gb::kFnPedRecordOfId, sl::Fn::PedRecordOfId},
        {gb::kFnRelationshipGroupKnown, sl::Fn::RelationshipGroupKnown},
        {gb::kKnownMoveMethods[0], sl::Fn::MoveVehicle},
        {gb::kKnownMoveMethods[1], sl::Fn::MoveObject},
        {gb::kKnownTurnMethods[0], sl::Fn::TurnPed},
        {gb::kKnownTurnMethods[1], sl::Fn::TurnVehicle},
        {gb::kKnownTurnMethods[2], sl::Fn::TurnObject},
    };
    // Holds enumerators so that it can be matched with f.fn afterwards, independently of whether
    // the offsets agreed.
    std::set<sl::Fn> compared;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(sl::kFunctions[static_cast<int>(p.stand_in)].name);
        EXPECT_EQ(p.binding, rva(p.stand_in));
        // insert returns false in second when the enumerator is already present, so a copied row
        // that still names an earlier function fails here.
        EXPECT_TRUE(compared.insert(p.stand_in).second);
    }
    // Every function the stand-in places for the library is compared; its own
    // methods are at offsets the binding does not have.
    std::set<u64> binding_offsets;
    for (const Pair& p : pairs)
        binding_offsets.insert(p.binding);
    for (const sl::FunctionSlot& f : sl::kFunctions) {
        SCOPED_TRACE(f.name);
        // Checks both directions at once. A shared slot without a row gives false against true,
        // and a private slot that was given a row gives true against false.
        EXPECT_EQ(compared.count(f.fn) == 1, !f.stand_in_only);
        if (f.stand_in_only) {
            EXPECT_EQ(binding_offsets.count(f.rva), 0u);
            // The private range is half open: an offset equal to kPrivateCodeRva is accepted, one
            // equal to kPrivateCodeEnd is not.
            EXPECT_GE(f.rva, sl::kPrivateCodeRva);
            EXPECT_LT(f.rva, sl::kPrivateCodeEnd);
        }
    }
}

TEST(GameBinding, CommandsAtFixedOffsetsAndByHash) {
    // The order of gb::kRelationshipRecords matters: record 0 is matched with
    // SetPedRelationshipGroup and record 1 with SetPedDefaultRelationshipGroup.
    for (int i = 0; i < 2; ++i) {
        const gb::CommandRecord& r = gb::kRelationshipRecords[i];
        const sl::CommandSlot& c = command(i == 0 ? sl::Cmd::SetPedRelationshipGroup : sl::Cmd::SetPedDefaultRelationshipGroup);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.handler, c.rva);
        EXPECT_EQ(r.hash, c.hash);
        EXPECT_EQ(r.hash_load_offset, c.hash_load_rva);
        // Compares the first 16 bytes only; memcmp gives 0 when they are all equal.
        EXPECT_EQ(0, std::memcmp(r.prologue.data(), sl::kRelationshipPrologue, 16));
        EXPECT_EQ(r.name, r.second_name);
        // Both sides become std::string so that the text is compared and not the addresses. The
        // identifier must be the command's name with "_ID" added, so a record named "X" needs
        // "X_ID".
        EXPECT_EQ(std::string(r.id_name), std::string(r.name) + "_ID");
        // Only the first two bytes of hash_load are pinned here; the hash itself is checked
        // through r.hash above.
        EXPECT_EQ(r.hash_load[0], 0x48);
        EXPECT_EQ(r.hash_load[1], 0xB9);
    }
    EXPECT_EQ(gb::kCmdDisableControl, command(sl::Cmd::DisableControl).rva);
    EXPECT_EQ(gb::kCmdControlActive, command(sl::Cmd::ControlActive).rva);

    // Matched by position with sl::kHashedCommands, so a hash added there must be added at the
    // same place in this list. Two swapped entries fail twice, once at each index.
    const u64 library_hashes[] = {gb::kHashReadProfileStat,
                                  gb::kHashWriteProfileStat,
                                  gb::kHashNewPedDefaultsA,
                                  gb::kHashNewPedDefaultsB,
                                  gb::kHashHeliFlyTo,
                                  gb::kHashDriveToPoint,
                                  gb::kHashBoatDriveTo,
                                  gb::kHashSetEntityFrozen,
                                  gb::kHashOpenParachute,
                                  gb::kHashSetVehicleOnWheels,
                                  gb::kHashClearPedTasks,
                                  gb::kHashNearestRoadNode,
                                  gb::kHashSetVehicleDoorLock,
                                  gb::kHashCombatReadyA,
                                  gb::kHashCombatReadyB,
                                  gb::kHashCombatReadyC,
                                  gb::kHashIsPointOccupied,
                                  gb::kHashPedRelationshipGroup,
                                  gb::kHashPedInCombatWith,
                                  gb::kHashHoldToOrdersA,
                                  gb::kHashHoldToOrdersB};
    // An ASSERT and not an EXPECT, because the loop below uses this list's length to index the
    // other table and would read past its end if that table were shorter.
    ASSERT_EQ(std::size(sl::kHashedCommands), std::size(library_hashes));
    for (size_t i = 0; i < std::size(library_hashes); ++i)
        EXPECT_EQ(library_hashes[i], sl::kHashedCommands[i].hash) << sl::kHashedCommands[i].name;
}

TEST(GameBinding, DataOffsets) {
    // These stand in the order of gb::kPoolRecordPointer, index for index. The loop below runs to
    // gb::kPoolCount, so a new pool needs an entry here before that count goes up.
    const sl::Data pools[] = {sl::Data::PedPool, sl::Data::VehiclePool, sl::Data::ObjectPool, sl::Data::BuildingPool,
                              sl::Data::ModelInfoPool};
    for (ormel::u32 i = 0; i < gb::kPoolCount; ++i)
        EXPECT_EQ(gb::kPoolRecordPointer[i], data(pools[i])) << "pool " << i;
    EXPECT_EQ(gb::kPlayerPedPointer, data(sl::Data::PlayerPed));
    EXPECT_EQ(gb::kKeyStateHalvesOffset, sl::kKeyStateHalvesRva);
    EXPECT_EQ(gb::kKeyStateFlipIndexOffset, sl::kKeyStateFlipRva);
}

TEST(GameBinding, RecordLayouts) {
    EXPECT_EQ(gb::kPoolItemsField, offsetof(sl::PoolRecord, items));
    EXPECT_EQ(gb::kPoolItemSizeField, offsetof(sl::PoolRecord, item_size));
    EXPECT_EQ(gb::kPoolItemCountField, offsetof(sl::PoolRecord, item_count));
    EXPECT_EQ(gb::kPoolFlagsField, offsetof(sl::PoolRecord, flags));
    EXPECT_EQ(gb::kPoolLiveMaskField, offsetof(sl::PoolRecord, live_mask));
    EXPECT_EQ(gb::kPoolHandleGenerationMask, sl::kGenerationMask << sl::kGenerationShift);
    // The live bits and the generation bits must be disjoint; a single shared bit makes this AND
    // non-zero.
    EXPECT_EQ(sl::kLiveBits & gb::kPoolHandleGenerationMask, 0u);

    EXPECT_EQ(gb::kObjectMethodsField, offsetof(sl::GameObject, methods));
    EXPECT_EQ(gb::kObjectRightField, offsetof(sl::GameObject, right));
    EXPECT_EQ(gb::kObjectForwardField, offsetof(sl::GameObject, forward));
    EXPECT_EQ(gb::kObjectUpField, offsetof(sl::GameObject, up));
    EXPECT_EQ(gb::kObjectSectorXField, offsetof(sl::GameObject, in_sector_x));
    EXPECT_EQ(gb::kObjectSectorYField, offsetof(sl::GameObject, in_sector_y));
    EXPECT_EQ(gb::kObjectZField, offsetof(sl::GameObject, z));
    EXPECT_EQ(gb::kObjectSectorIndexXField, offsetof(sl::GameObject, sector_x));
    EXPECT_EQ(gb::kObjectSectorIndexYField, offsetof(sl::GameObject, sector_y));
    EXPECT_EQ(gb::kObjectIdField, offsetof(sl::GameObject, id));
    EXPECT_EQ(gb::kSectorMetres, sl::kSectorSize);
    EXPECT_EQ(gb::kMethodMove, sl::kMoveSlot);
    EXPECT_EQ(gb::kMethodTurn, sl::kTurnSlot);

    EXPECT_EQ(gb::kSeatComponentRecordField, offsetof(sl::SeatComponent, seat_record));
    EXPECT_EQ(gb::kSeatRecordFlagsField, offsetof(sl::SeatRecord, flags));
    EXPECT_EQ(gb::kSeatRecordSeatedBit, sl::kSeatedFlag);
    EXPECT_EQ(gb::kSeatRecordVehicleIdField, offsetof(sl::SeatRecord, vehicle_id));
    EXPECT_EQ(gb::kPedRecordFlagsField, offsetof(sl::PedRecord, flags));
    EXPECT_EQ(gb::kPedRecordInVehicleBit, sl::kInVehicleFlag);
    EXPECT_EQ(gb::kPedRecordVehicleField, offsetof(sl::PedRecord, vehicle));

    EXPECT_EQ(gb::kCallArgsField, offsetof(sl::CommandCall, args));
    EXPECT_EQ(gb::kCallResultsField, offsetof(sl::CommandCall, results));
    EXPECT_EQ(gb::kCallArgCountField, offsetof(sl::CommandCall, arg_count));
    EXPECT_EQ(gb::kCallResultCountField, offsetof(sl::CommandCall, result_count));
    // The offsets above cannot notice a member added at the end of the struct, since it moves none
    // of them. Comparing the sizes does.
    EXPECT_EQ(sizeof(ormel::CommandCall), sizeof(sl::CommandCall));
}

TEST(GameBinding, TheMeasuredImageView) {
    EXPECT_EQ(gb::kFallbackCodeStart, sl::kTextRva);
    EXPECT_EQ(gb::kFallbackCodeEnd, sl::kTextEnd);
    EXPECT_EQ(gb::kFallbackExceptionTable, sl::kExceptionTableRva);
    EXPECT_EQ(gb::kFallbackExceptionCount, sl::kFixedExceptionCount);
    // The same 16 bytes are compared with each relationship record's own prologue in
    // CommandsAtFixedOffsetsAndByHash, which ties the shared constant and the per-record copies to
    // one source.
    EXPECT_EQ(0, std::memcmp(gb::kRelationshipHandlerPrologue.data(), sl::kRelationshipPrologue, 16));
}

} // namespace
