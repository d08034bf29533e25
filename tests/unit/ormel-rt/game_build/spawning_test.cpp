// Models, creation and removal: the library's binding against the stand-in game's
// own table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include <map>

#include "ormel-rt/game_build/spawning.h"
#include "standin/game/layout/spawning.h"

namespace {

namespace gb = ormel::game_build;
namespace ss = standin::layout::spawning;
using binding_test::expect_functions;
using binding_test::expect_slots;
using ormel::u64;

TEST(BindingSpawning, FunctionOffsets) {
    expect_functions<ss::Fn>(
        {
            {gb::kFnModelLookup, ss::Fn::ModelLookup},
            {gb::kFnModelLoaded, ss::Fn::ModelLoaded},
            {gb::kFnRequestModel, ss::Fn::RequestModel},
            {gb::kFnModelRequestFinished, ss::Fn::ModelRequestFinished},
            {gb::kFnReleaseModelRequest, ss::Fn::ReleaseModelRequest},
            {gb::kFnPreparePedRecord, ss::Fn::PreparePedRecord},
            {gb::kFnCreatePed, ss::Fn::CreatePed},
            {gb::kFnAfterPedCreated, ss::Fn::AfterPedCreated},
            {gb::kFnReleasePedRecordValue, ss::Fn::ReleasePedRecordValue},
            {gb::kFnPrepareVehicleRecord, ss::Fn::PrepareVehicleRecord},
            {gb::kFnCreateVehicle, ss::Fn::CreateVehicle},
            {gb::kFnBeginVehicleSetup, ss::Fn::BeginVehicleSetup},
            {gb::kFnFinishVehicleSetup, ss::Fn::FinishVehicleSetup},
            {gb::kFnReleaseVehicleRecordPart, ss::Fn::ReleaseVehicleRecordPart},
            {gb::kFnReleaseVehicleRecordBlock, ss::Fn::ReleaseVehicleRecordBlock},
            {gb::kFnReleaseVehicleRecordValue, ss::Fn::ReleaseVehicleRecordValue},
            {gb::kFnCreateObject, ss::Fn::CreateObject},
            {gb::kFnModelOutfitKey, ss::Fn::ModelOutfitKey},
            {gb::kFnModelDefaultOutfit, ss::Fn::ModelDefaultOutfit},
            {gb::kFnMissionHolder, ss::Fn::MissionHolder},
            {gb::kFnPedDeletable, ss::Fn::PedDeletable},
            {gb::kFnDeletePed, ss::Fn::DeletePed},
            {gb::kFnVehicleNeeded, ss::Fn::VehicleNeeded},
            {gb::kFnDeleteVehicle, ss::Fn::DeleteVehicle},
            {gb::kFnDeleteObject, ss::Fn::DeleteObject},
        },
        ss::kFunctions);
}

TEST(BindingSpawning, DataOffsets) {
    expect_slots<ss::Data>(
        {
            {gb::kStreamingContext, ss::Data::StreamingContext},
            {gb::kCreationCounter, ss::Data::CreationCounter},
            {gb::kVehicleSetupHost, ss::Data::VehicleSetupHost},
            {gb::kObjectCreationWord, ss::Data::ObjectCreationWord},
        },
        ss::kData);
}

TEST(BindingSpawning, ModelsAndStreaming) {
    EXPECT_EQ(gb::kModelInfoHashField, offsetof(ss::ModelInfoRecord, hash));
    EXPECT_EQ(gb::kModelInfoKindField, offsetof(ss::ModelInfoRecord, kind));
    EXPECT_EQ(gb::kModelInfoGenderField, offsetof(ss::ModelInfoRecord, gender));
    // Each gender is described by two words, and both have to agree at the same index.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gb::kGenderFemaleWords[i], ss::kGenderFemale[i]);
        EXPECT_EQ(gb::kGenderMaleWords[i], ss::kGenderMale[i]);
    }
    EXPECT_EQ(gb::kModelKindVehicle, ss::kModelKindVehicle);
    EXPECT_EQ(gb::kModelKindPed, ss::kModelKindPed);
    // An object's kind must not pass for a vehicle or a ped once it is masked. With a mask of
    // 0x1F, for example, a kind of 0x25 becomes 5 and would clash with a kind of 5 although the
    // full values differ.
    EXPECT_NE(ss::kModelKindObject & gb::kModelKindMask, gb::kModelKindVehicle);
    EXPECT_NE(ss::kModelKindObject & gb::kModelKindMask, gb::kModelKindPed);
    EXPECT_EQ(gb::kModelIndexNone, ss::kNoModelIndex);
    EXPECT_EQ(gb::kRequestIndexMask, ss::kRequestIndexBits);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gb::kRequestModelFlags[i], ss::kRequestFlags[i]);
    EXPECT_EQ(gb::kEntityModelInfoField, offsetof(ss::EntityFields, model_info));
    EXPECT_EQ(gb::kEntityDrawableField, offsetof(ss::EntityFields, drawable));
    EXPECT_EQ(gb::kEntityPopulationField, offsetof(ss::EntityFields, population));
    EXPECT_EQ(gb::kPopulationShift, ss::kPopulationShift);
    EXPECT_GE(ss::kPopulationAmbient, gb::kPopulationAmbientFirst);
    EXPECT_LE(ss::kPopulationAmbient, gb::kPopulationAmbientLast);
    EXPECT_GT(ss::kPopulationScripted, gb::kPopulationAmbientLast);
}

TEST(BindingSpawning, CreationRecords) {
    EXPECT_EQ(gb::kPedRecordBytes, sizeof(ss::PedCreationRecord));
    // All four members are 64 bits wide so that preset fields of different widths can share one
    // table; the width itself is therefore not compared here.
    struct Field {
        u64 binding_offset;
        u64 binding_value;
        u64 stand_in_offset;
        u64 stand_in_value;
    };
    const Field ped_fields[] = {
        {gb::kPedRecordField00, gb::kPedRecordValue00, offsetof(ss::PedCreationRecord, flag_00), ss::kPedFlag00},
        {gb::kPedRecordField04, gb::kPedRecordValue04, offsetof(ss::PedCreationRecord, flag_04), ss::kPedFlag04},
        {gb::kPedRecordField08, gb::kPedRecordValue08, offsetof(ss::PedCreationRecord, flag_08), ss::kPedFlag08},
        {gb::kPedRecordField60, gb::kPedRecordValue60, offsetof(ss::PedCreationRecord, flag_60), ss::kPedFlag60},
        {gb::kPedRecordField64, gb::kPedRecordValue64, offsetof(ss::PedCreationRecord, flag_64), ss::kPedFlag64},
        {gb::kPedRecordField69, gb::kPedRecordValue69, offsetof(ss::PedCreationRecord, flag_69), ss::kPedFlag69},
    };
    for (const Field& f : ped_fields) {
        EXPECT_EQ(f.binding_offset, f.stand_in_offset);
        // The offset is printed because the loop gives no other sign of which field failed.
        EXPECT_EQ(f.binding_value, f.stand_in_value) << "at " << f.binding_offset;
    }
    EXPECT_EQ(gb::kPedRecordValueField, offsetof(ss::PedCreationRecord, value));
    EXPECT_EQ(gb::kPedRecordObjectField, offsetof(ss::PedCreationRecord, object));
    EXPECT_EQ(gb::kPedRecordObjectRelease, ss::kObjectReleaseSlot);

    // The vehicle record: the build's table and the fields after it are exactly the
    // stand-in's fixed values (in whatever order either keeps them).
    EXPECT_EQ(gb::kVehicleRecordBytes, ss::kVehicleRecordBytes);
    // Maps an offset to its width in bytes and its raw value: a U16 field at 0x10 holding 5
    // becomes 0x10 with {2, 5}. Assigning to an offset that is already present replaces the
    // earlier entry, so a repeated offset leaves only the last one.
    std::map<u64, std::pair<int, ormel::u32>> binding;
    for (const gb::RecordField& f : gb::kVehicleRecordFields) {
        // A new field kind needs a case of its own here, since a kind without one adds nothing to
        // the map.
        switch (f.kind) {
        case gb::FieldKind::Byte: binding[f.offset] = {1, f.byte_value}; break;
        case gb::FieldKind::U16: binding[f.offset] = {2, f.u16_value}; break;
        case gb::FieldKind::U32:
        case gb::FieldKind::F32: binding[f.offset] = {4, f.u32_value}; break;
        }
    }
    // These four are named constants outside the library's table, so their widths are given by
    // hand. They go in after the loop and would replace a table entry at the same offset.
    binding[gb::kVehicleRecordField634] = {4, gb::kVehicleRecordValue634};
    binding[gb::kVehicleRecordField638] = {4, gb::kVehicleRecordValue638};
    binding[gb::kVehicleRecordField644] = {2, gb::kVehicleRecordValue644};
    // The library has no named value for this byte, so the expected zero is written here.
    binding[gb::kVehicleRecordField129] = {1, 0};
    std::map<u64, std::pair<int, ormel::u32>> stand_in;
    for (const ss::FixedValue& v : ss::kVehicleRecordValues)
        stand_in[v.offset] = {v.width, v.value};
    // Comparing whole maps catches a field missing from either side as well as a wrong value. The
    // width counts too: a one-byte 1 and a four-byte 1 at the same offset are unequal.
    EXPECT_EQ(binding, stand_in);
    // Only the positions of these fields are compared, as they are not among the fixed values
    // above.
    EXPECT_EQ(gb::kVehicleRecordModelIndexField, ss::kVehicleRecordModelIndex);
    EXPECT_EQ(gb::kVehicleRecordMatrixField, ss::kVehicleRecordPlacement);
    EXPECT_EQ(gb::kVehicleRecordCounterField, ss::kVehicleRecordCounter);
    EXPECT_EQ(gb::kVehicleRecordRelease130Field, ss::kVehicleRecordValue);
    EXPECT_EQ(gb::kVehicleRecordRelease148Field, ss::kVehicleRecordBlockA);
    EXPECT_EQ(gb::kVehicleRecordReleaseD0Field, ss::kVehicleRecordBlockB);
    EXPECT_EQ(gb::kVehicleRecordRelease280Field, ss::kVehicleRecordPart);
    EXPECT_EQ(gb::kVehicleRecordRelease350Field, ss::kVehicleRecordPartState);
    EXPECT_EQ(gb::kVehicleRecordRelease350Value, ss::kVehicleRecordPartReleasable);
    // The fields written while the record is given back (the binding writes 0 where it names no value).
    const std::map<u64, u64> release_writes = {
        {gb::kVehicleRecordRelease158Field, gb::kVehicleRecordRelease158Value},
        {gb::kVehicleRecordRelease144Field, 0},
        {gb::kVehicleRecordRelease140Field, 0},
        {gb::kVehicleRecordRelease148Field, 0},
        {gb::kVehicleRecordReleaseCCField, 0},
    };
    std::map<u64, u64> stand_in_writes;
    for (const ss::ReleaseWrite& w : ss::kVehicleRecordReleaseWrites)
        stand_in_writes[w.offset] = w.value;
    // Both sides are keyed by offset, so this proves which fields are written and with what, but
    // not in which order.
    EXPECT_EQ(release_writes, stand_in_writes);
}

} // namespace
