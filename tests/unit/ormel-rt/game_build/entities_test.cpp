// The entity pools and game objects of the library's binding against the stand-in
// game's own table.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/entities.h"
#include "standin/game/layout/entities.h"

namespace {

namespace gb = ormel::game_build;
namespace se = standin::layout::entities;
using binding_test::expect_functions;
using binding_test::expect_slots;
using ormel::u64;

TEST(BindingEntities, FunctionOffsets) {
    // The move and turn arrays do not share an index: a vehicle is 0 among the move methods and 1
    // among the turn methods, because only the turn array has a ped entry in front.
    expect_functions<se::Fn>(
        {
            {gb::kFnScriptHandleOfObject, se::Fn::ScriptHandleOfObject},
            {gb::kFnObjectOfScriptHandle, se::Fn::ObjectOfScriptHandle},
            {gb::kFnPhysicsOfId, se::Fn::PhysicsOfId},
            {gb::kFnReadVelocity, se::Fn::ReadVelocity},
            {gb::kFnWriteVelocity, se::Fn::WriteVelocity},
            {gb::kFnReadHealth, se::Fn::ReadHealth},
            {gb::kFnSeatComponentOfId, se::Fn::SeatComponentOfId},
            {gb::kFnVehicleOfId, se::Fn::VehicleOfId},
            {gb::kFnPedRecordOfId, se::Fn::PedRecordOfId},
            {gb::kKnownMoveMethods[0], se::Fn::MoveVehicle},
            {gb::kKnownMoveMethods[1], se::Fn::MoveObject},
            {gb::kKnownTurnMethods[0], se::Fn::TurnPed},
            {gb::kKnownTurnMethods[1], se::Fn::TurnVehicle},
            {gb::kKnownTurnMethods[2], se::Fn::TurnObject},
        },
        se::kFunctions);
}

TEST(BindingEntities, DataOffsets) {
    // The pool array's order is fixed here: peds, vehicles, objects, buildings, model infos.
    // Swapping two offsets in the library fails even though the set of values stays the same.
    expect_slots<se::Data>(
        {
            {gb::kPoolRecordPointer[0], se::Data::PedPool},
            {gb::kPoolRecordPointer[1], se::Data::VehiclePool},
            {gb::kPoolRecordPointer[2], se::Data::ObjectPool},
            {gb::kPoolRecordPointer[3], se::Data::BuildingPool},
            {gb::kPoolRecordPointer[4], se::Data::ModelInfoPool},
            {gb::kPlayerPedPointer, se::Data::PlayerPed},
        },
        se::kData);
}

TEST(BindingEntities, RecordLayouts) {
    EXPECT_EQ(gb::kPoolItemsField, offsetof(se::PoolRecord, items));
    EXPECT_EQ(gb::kPoolItemSizeField, offsetof(se::PoolRecord, item_size));
    EXPECT_EQ(gb::kPoolItemCountField, offsetof(se::PoolRecord, item_count));
    EXPECT_EQ(gb::kPoolFlagsField, offsetof(se::PoolRecord, flags));
    EXPECT_EQ(gb::kPoolLiveMaskField, offsetof(se::PoolRecord, live_mask));
    EXPECT_EQ(gb::kPoolHandleGenerationMask, se::kGenerationMask << se::kGenerationShift);
    // The live bits must stay clear of the generation bits; an overlap would let a change in one
    // alter what is read as the other.
    EXPECT_EQ(se::kLiveBits & gb::kPoolHandleGenerationMask, 0u);

    EXPECT_EQ(gb::kObjectMethodsField, offsetof(se::GameObject, methods));
    EXPECT_EQ(gb::kObjectRightField, offsetof(se::GameObject, right));
    EXPECT_EQ(gb::kObjectForwardField, offsetof(se::GameObject, forward));
    EXPECT_EQ(gb::kObjectUpField, offsetof(se::GameObject, up));
    // X and Y are each stored as a part within the sector and a sector index, so both offsets and
    // the sector size below have to agree for a position to come out right. Z is a single field.
    EXPECT_EQ(gb::kObjectSectorXField, offsetof(se::GameObject, in_sector_x));
    EXPECT_EQ(gb::kObjectSectorYField, offsetof(se::GameObject, in_sector_y));
    EXPECT_EQ(gb::kObjectZField, offsetof(se::GameObject, z));
    EXPECT_EQ(gb::kObjectSectorIndexXField, offsetof(se::GameObject, sector_x));
    EXPECT_EQ(gb::kObjectSectorIndexYField, offsetof(se::GameObject, sector_y));
    EXPECT_EQ(gb::kObjectIdField, offsetof(se::GameObject, id));
    EXPECT_EQ(gb::kSectorMetres, se::kSectorSize);
    // These are slot numbers on both sides, unlike the bank's discard method, which the library
    // keeps as a byte offset.
    EXPECT_EQ(gb::kMethodMove, se::kMoveSlot);
    EXPECT_EQ(gb::kMethodTurn, se::kTurnSlot);

    EXPECT_EQ(gb::kSeatComponentRecordField, offsetof(se::SeatComponent, seat_record));
    // A flags offset and its bit are compared as a pair, since a right bit tested at a wrong
    // offset would read unrelated data. The seat record and the ped record each have their own
    // flags field and bit.
    EXPECT_EQ(gb::kSeatRecordFlagsField, offsetof(se::SeatRecord, flags));
    EXPECT_EQ(gb::kSeatRecordSeatedBit, se::kSeatedFlag);
    EXPECT_EQ(gb::kSeatRecordVehicleIdField, offsetof(se::SeatRecord, vehicle_id));
    EXPECT_EQ(gb::kPedRecordFlagsField, offsetof(se::PedRecord, flags));
    EXPECT_EQ(gb::kPedRecordInVehicleBit, se::kInVehicleFlag);
    EXPECT_EQ(gb::kPedRecordVehicleField, offsetof(se::PedRecord, vehicle));
}

} // namespace
