// The library's binding of models, creation, removal, tasks, vehicles and seats
// against the stand-in game's own table, entry by entry.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "ormel-rt/game_build/entities.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/game_build/tasks.h"
#include "standin/game/game_layout.h"
#include "standin/game/world_layout.h"

namespace {

namespace gb = ormel::game_build;
namespace sw = standin::world;
using ormel::u64;

// Positional lookup into the world table: the rows of sw::kFunctions must follow the order of
// sw::Fn. These enumerators are separate from those in standin::layout, so a number from one table
// means nothing in the other.
u64 rva(sw::Fn fn) { return sw::kFunctions[static_cast<int>(fn)].rva; }
// The rows of sw::kData must follow the order of sw::Data in the same way.
u64 data(sw::Data d) { return sw::kData[static_cast<int>(d)].rva; }

TEST(GameBindingWorld, FunctionOffsets) {
    struct Pair {
        u64 binding;
        sw::Fn stand_in;
    };
    const Pair pairs[] = {
        {gb::kFnModelLookup, sw::Fn::ModelLookup},
        {gb::kFnModelLoaded, sw::Fn::ModelLoaded},
        {gb::kFnRequestModel, sw::Fn::RequestModel},
        {gb::kFnModelRequestFinished, sw::Fn::ModelRequestFinished},
        {gb::kFnReleaseModelRequest, sw::Fn::ReleaseModelRequest},
        {gb::kFnPreparePedRecord, sw::Fn::PreparePedRecord},
        {gb::kFnCreatePed, sw::Fn::CreatePed},
        {gb::kFnAfterPedCreated, sw::Fn::AfterPedCreated},
        {gb::kFnReleasePedRecordValue, sw::Fn::ReleasePedRecordValue},
        {gb::kFnPrepareVehicleRecord, sw::Fn::PrepareVehicleRecord},
        {gb::kFnCreateVehicle, sw::Fn::CreateVehicle},
        {gb::kFnBeginVehicleSetup, sw::Fn::BeginVehicleSetup},
        {gb::kFnFinishVehicleSetup, sw::Fn::FinishVehicleSetup},
        {gb::kFnReleaseVehicleRecordPart, sw::Fn::ReleaseVehicleRecordPart},
        {gb::kFnReleaseVehicleRecordBlock, sw::Fn::ReleaseVehicleRecordBlock},
        {gb::kFnReleaseVehicleRecordValue, sw::Fn::ReleaseVehicleRecordValue},
        {gb::kFnCreateObject, sw::Fn::CreateObject},
        {gb::kFnModelOutfitKey, sw::Fn::ModelOutfitKey},
        {gb::kFnModelDefaultOutfit, sw::Fn::ModelDefaultOutfit},
        {gb::kFnMissionHolder, sw::Fn::MissionHolder},
        {gb::kFnPedDeletable, sw::Fn::PedDeletable},
        {gb::kFnDeletePed, sw::Fn::DeletePed},
        {gb::kFnVehicleNeeded, sw::Fn::VehicleNeeded},
        {gb::kFnDeleteVehicle, sw::Fn::DeleteVehicle},
        {gb::kFnDeleteObject, sw::Fn::DeleteObject},
        {gb::kFnPaintRecordOfDrawable, sw::Fn::PaintRecordOfDrawable},
        {gb::kFnDamageRecordOf, sw::Fn::DamageRecordOf},
        {gb::kFnRestoreVehicle, sw::Fn::RestoreVehicle},
        {gb::kFnPartsRecordOfId, sw::Fn::PartsRecordOfId},
        {gb::kFnRestorePart, sw::Fn::RestorePart},
        {gb::kFnRestorePaint, sw::Fn::RestorePaint},
        {gb::kFnVehicleHasSeats, sw::Fn::VehicleHasSeats},
        {gb::kFnSeatManagerOfId, sw::Fn::SeatManagerOfId},
        {gb::kFnPedSeatsByVehicle, sw::Fn::PedSeatsByVehicle},
        {gb::kFnVehicleSeatUsable, sw::Fn::VehicleSeatUsable},
        {gb::kFnPedCanUseSeat, sw::Fn::PedCanUseSeat},
        {gb::kFnSeatPed, sw::Fn::SeatPed},
    };
    std::set<sw::Fn> compared;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(sw::kFunctions[static_cast<int>(p.stand_in)].name);
        EXPECT_EQ(p.binding, rva(p.stand_in));
        // Fails when two rows name the same function, which would otherwise hide that another one
        // was left out.
        EXPECT_TRUE(compared.insert(p.stand_in).second);
    }
    // Every function the stand-in places for the library is compared; none lands on
    // another's offset, the stand-in's own ones stay in its private code.
    std::set<u64> offsets;
    // Seeded with the functions of the other layout table first, so that the inserts below detect
    // a clash between the two areas as well as one inside this table.
    for (const standin::layout::FunctionSlot& f : standin::layout::kFunctions)
        offsets.insert(f.rva);
    for (const sw::FunctionSlot& f : sw::kFunctions) {
        SCOPED_TRACE(f.name);
        // A set's count is 0 or 1, so this reads as "listed above exactly when shared". Marking a
        // listed slot stand_in_only fails just as leaving out a shared one does.
        EXPECT_EQ(compared.count(f.fn) == 1, !f.stand_in_only);
        // second is false when the offset is already taken, whether by an earlier row or by a
        // function from standin::layout.
        EXPECT_TRUE(offsets.insert(f.rva).second);
        if (f.stand_in_only) {
            // Start included, end excluded, the same private range that the other table's own
            // functions are held to.
            EXPECT_GE(f.rva, standin::layout::kPrivateCodeRva);
            EXPECT_LT(f.rva, standin::layout::kPrivateCodeEnd);
        }
    }
}

TEST(GameBindingWorld, CommandsAtFixedOffsets) {
    // Keyed by command, so the rows may stand in any order. A key written twice is stored once,
    // which leaves the map one entry short and fails the size check below.
    const std::map<sw::Cmd, u64> binding = {
        {sw::Cmd::TaskStatus, gb::kCmdTaskStatus},
        {sw::Cmd::TaskGoTo, gb::kCmdTaskGoTo},
        {sw::Cmd::TaskGoToEntity, gb::kCmdTaskGoToEntity},
        {sw::Cmd::TaskFollowEntity, gb::kCmdTaskFollowEntity},
        {sw::Cmd::TaskAttack, gb::kCmdTaskAttack},
        {sw::Cmd::TaskEnterVehicle, gb::kCmdTaskEnterVehicle},
        {sw::Cmd::TaskStandStill, gb::kCmdTaskStandStill},
        {sw::Cmd::TaskWander, gb::kCmdTaskWander},
        {sw::Cmd::CancelPedTasks, gb::kCmdCancelPedTasks},
        {sw::Cmd::TaskCruise, gb::kCmdTaskCruise},
        {sw::Cmd::TaskDriveTo, gb::kCmdTaskDriveTo},
        {sw::Cmd::VehiclePassengerSeats, gb::kCmdVehiclePassengerSeats},
        {sw::Cmd::VehicleDoorCount, gb::kCmdVehicleDoorCount},
        {sw::Cmd::VehicleDoorValue, gb::kCmdVehicleDoorValue},
        {sw::Cmd::IsSeatFree, gb::kCmdIsSeatFree},
        {sw::Cmd::SeatOccupant, gb::kCmdSeatOccupant},
        {sw::Cmd::SetVehicleEngine, gb::kCmdSetVehicleEngine},
        {sw::Cmd::SetVehiclePaintRgb, gb::kCmdSetVehiclePaintRgb},
        {sw::Cmd::ScriptHealth, gb::kCmdScriptHealth},
    };
    // Catches a command added on one side only. It is an ASSERT so that the lookups below do not
    // start on a table that is known to be incomplete.
    ASSERT_EQ(binding.size(), std::size(sw::kCommands));
    std::set<u64> offsets;
    // Starts with the fixed commands of the other table, so a world command placed on one of their
    // offsets is caught by the insert below.
    for (const standin::layout::CommandSlot& c : standin::layout::kFixedCommands)
        offsets.insert(c.rva);
    for (const sw::CommandSlot& c : sw::kCommands) {
        SCOPED_TRACE(c.name);
        // at throws std::out_of_range for a command without an entry, so a gap ends the test
        // instead of being compared with a default of zero.
        EXPECT_EQ(binding.at(c.cmd), c.rva);
        EXPECT_TRUE(offsets.insert(c.rva).second);
    }
}

TEST(GameBindingWorld, DataOffsets) {
    EXPECT_EQ(gb::kStreamingContext, data(sw::Data::StreamingContext));
    EXPECT_EQ(gb::kCreationCounter, data(sw::Data::CreationCounter));
    EXPECT_EQ(gb::kVehicleSetupHost, data(sw::Data::VehicleSetupHost));
    EXPECT_EQ(gb::kObjectCreationWord, data(sw::Data::ObjectCreationWord));
    EXPECT_EQ(gb::kDamageHost, data(sw::Data::DamageHost));
}

TEST(GameBindingWorld, ModelsAndStreaming) {
    EXPECT_EQ(gb::kModelInfoHashField, offsetof(sw::ModelInfoRecord, hash));
    EXPECT_EQ(gb::kModelInfoKindField, offsetof(sw::ModelInfoRecord, kind));
    EXPECT_EQ(gb::kModelKindVehicle, sw::kModelKindVehicle);
    EXPECT_EQ(gb::kModelKindPed, sw::kModelKindPed);
    // The object kind is masked before the comparison because two different raw values can become
    // equal under the mask. With a mask of 0x1F, for instance, a raw 0x25 turns into 5 and would
    // clash with a kind of 5. Objects must stay distinct from vehicles and peds after masking.
    EXPECT_NE(sw::kModelKindObject & gb::kModelKindMask, gb::kModelKindVehicle);
    EXPECT_NE(sw::kModelKindObject & gb::kModelKindMask, gb::kModelKindPed);
    EXPECT_EQ(gb::kModelIndexNone, sw::kNoModelIndex);
    EXPECT_EQ(gb::kRequestIndexMask, sw::kRequestIndexBits);
    // The flags are compared by index, so their order is part of what must agree.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gb::kRequestModelFlags[i], sw::kRequestFlags[i]);
    EXPECT_EQ(gb::kEntityModelInfoField, offsetof(sw::EntityFields, model_info));
    EXPECT_EQ(gb::kEntityDrawableField, offsetof(sw::EntityFields, drawable));
    EXPECT_EQ(gb::kEntityPopulationField, offsetof(sw::EntityFields, population));
    EXPECT_EQ(gb::kPopulationShift, sw::kPopulationShift);
    EXPECT_GE(sw::kPopulationAmbient, gb::kPopulationAmbientFirst);
    EXPECT_LE(sw::kPopulationAmbient, gb::kPopulationAmbientLast);
    EXPECT_GT(sw::kPopulationScripted, gb::kPopulationAmbientLast);
}

TEST(GameBindingWorld, CreationRecords) {
    EXPECT_EQ(gb::kPedRecordBytes, sizeof(sw::PedCreationRecord));
    // All four numbers are widened to u64 so that offsets and values of different integer types
    // fit one table and one loop.
    struct Field {
        u64 binding_offset;
        u64 binding_value;
        u64 stand_in_offset;
        u64 stand_in_value;
    };
    const Field ped_fields[] = {
        {gb::kPedRecordField00, gb::kPedRecordValue00, offsetof(sw::PedCreationRecord, flag_00), sw::kPedFlag00},
        {gb::kPedRecordField04, gb::kPedRecordValue04, offsetof(sw::PedCreationRecord, flag_04), sw::kPedFlag04},
        {gb::kPedRecordField08, gb::kPedRecordValue08, offsetof(sw::PedCreationRecord, flag_08), sw::kPedFlag08},
        {gb::kPedRecordField60, gb::kPedRecordValue60, offsetof(sw::PedCreationRecord, flag_60), sw::kPedFlag60},
        {gb::kPedRecordField64, gb::kPedRecordValue64, offsetof(sw::PedCreationRecord, flag_64), sw::kPedFlag64},
        {gb::kPedRecordField69, gb::kPedRecordValue69, offsetof(sw::PedCreationRecord, flag_69), sw::kPedFlag69},
    };
    for (const Field& f : ped_fields) {
        EXPECT_EQ(f.binding_offset, f.stand_in_offset);
        // The offset is added to the message because the two values alone would not tell which
        // field disagrees.
        EXPECT_EQ(f.binding_value, f.stand_in_value) << "at " << f.binding_offset;
    }
    EXPECT_EQ(gb::kPedRecordValueField, offsetof(sw::PedCreationRecord, value));
    EXPECT_EQ(gb::kPedRecordObjectField, offsetof(sw::PedCreationRecord, object));
    EXPECT_EQ(gb::kPedRecordObjectRelease, sw::kObjectReleaseSlot);

    // The vehicle record: the build's table and the fields after it are exactly the
    // stand-in's fixed values (in whatever order either keeps them).
    EXPECT_EQ(gb::kVehicleRecordBytes, sw::kVehicleRecordBytes);
    // Maps an offset to its width in bytes and its value. Going through a map makes the order of
    // either table irrelevant, and keeping the width catches the same number written with a
    // different size.
    std::map<u64, std::pair<int, ormel::u32>> binding;
    for (const gb::RecordField& f : gb::kVehicleRecordFields) {
        // The kind decides both the recorded width and which member holds the value. A new kind
        // needs a case here, or its fields never reach the map and the final comparison fails.
        switch (f.kind) {
        case gb::FieldKind::Byte: binding[f.offset] = {1, f.byte_value}; break;
        case gb::FieldKind::U16: binding[f.offset] = {2, f.u16_value}; break;
        case gb::FieldKind::U32:
        // Both four-byte kinds are read through u32_value, so a float takes part as a 32-bit
        // pattern and not as a number: 1.0f is 0x3F800000. This avoids any rounding or tolerance
        // in the comparison.
        case gb::FieldKind::F32: binding[f.offset] = {4, f.u32_value}; break;
        }
    }
    // These four fields are kept outside gb::kVehicleRecordFields and have to be added by hand.
    // They come after the loop, so if the table also held one of these offsets, the entry written
    // here would replace it.
    binding[gb::kVehicleRecordField634] = {4, gb::kVehicleRecordValue634};
    binding[gb::kVehicleRecordField638] = {4, gb::kVehicleRecordValue638};
    binding[gb::kVehicleRecordField644] = {2, gb::kVehicleRecordValue644};
    binding[gb::kVehicleRecordField129] = {1, 0};
    std::map<u64, std::pair<int, ormel::u32>> stand_in;
    for (const sw::FixedValue& v : sw::kVehicleRecordValues)
        stand_in[v.offset] = {v.width, v.value};
    // Map equality needs the same number of entries and the same offset, width and value in each.
    // An extra field on either side therefore fails, as does {4, 1} against {2, 1} at one offset.
    EXPECT_EQ(binding, stand_in);
    // From here on the fields are compared by offset alone and take no part in the maps above. The
    // exception is the last line, which compares the value that goes with
    // kVehicleRecordRelease350Field.
    EXPECT_EQ(gb::kVehicleRecordModelIndexField, sw::kVehicleRecordModelIndex);
    EXPECT_EQ(gb::kVehicleRecordMatrixField, sw::kVehicleRecordPlacement);
    EXPECT_EQ(gb::kVehicleRecordCounterField, sw::kVehicleRecordCounter);
    EXPECT_EQ(gb::kVehicleRecordRelease130Field, sw::kVehicleRecordValue);
    EXPECT_EQ(gb::kVehicleRecordRelease148Field, sw::kVehicleRecordBlockA);
    EXPECT_EQ(gb::kVehicleRecordReleaseD0Field, sw::kVehicleRecordBlockB);
    EXPECT_EQ(gb::kVehicleRecordRelease280Field, sw::kVehicleRecordPart);
    EXPECT_EQ(gb::kVehicleRecordRelease350Field, sw::kVehicleRecordPartState);
    EXPECT_EQ(gb::kVehicleRecordRelease350Value, sw::kVehicleRecordPartReleasable);
}

TEST(GameBindingWorld, VehicleRecordsSeatsAndTasks) {
    EXPECT_EQ(gb::kPaintRedField, offsetof(sw::PaintRecord, rgb));
    EXPECT_EQ(gb::kPaintGreenField, offsetof(sw::PaintRecord, rgb) + 4);
    EXPECT_EQ(gb::kPaintBlueField, offsetof(sw::PaintRecord, rgb) + 8);
    EXPECT_EQ(gb::kDamageFlagsField, offsetof(sw::DamageRecord, flags));
    EXPECT_EQ(gb::kPartsCountField, offsetof(sw::PartsRecord, count));
    EXPECT_EQ(gb::kPartsListField, offsetof(sw::PartsRecord, list));
    // sizeof includes trailing padding, so this pins the distance from one Part to the next in an
    // array.
    EXPECT_EQ(gb::kPartBytes, sizeof(sw::Part));
    EXPECT_EQ(gb::kSeatManagerFlagsField, offsetof(sw::SeatManager, flags));
    EXPECT_EQ(gb::kSeatManagerBusyBit, sw::kSeatManagerBusy);
    // PedRecord and kNoSeatRequest come from the other layout header, so a change to that shared
    // struct can fail this test too.
    EXPECT_EQ(gb::kPedRecordSeatChangeField, offsetof(standin::layout::PedRecord, seat_request));
    EXPECT_EQ(gb::kNoSeatChange, standin::layout::kNoSeatRequest);

    // These are plain values, not offsets: the finished status, then the numbers that tell the
    // task types apart.
    EXPECT_EQ(gb::kTaskStatusFinished, sw::kTaskDone);
    EXPECT_EQ(gb::kTaskEnterVehicle, sw::kTypeEnterVehicle);
    EXPECT_EQ(gb::kTaskGoTo, sw::kTypeGoTo);
    EXPECT_EQ(gb::kTaskAttack, sw::kTypeAttack);
    EXPECT_EQ(gb::kTaskFollowEntity, sw::kTypeFollow);
    EXPECT_EQ(gb::kTaskStandStill, sw::kTypeStandStill);
    EXPECT_EQ(gb::kTaskWander, sw::kTypeWander);
}

} // namespace
