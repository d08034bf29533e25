// The stand-in game's own description of models, creation and removal in the game
// build it plays: the model lookup and streaming, the creation records of peds and
// vehicles with the values the build wants in them, object creation, default
// outfits and deletion. Written independently of the library's binding; a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::spawning {

enum class Fn : std::uint16_t {
    // Models and streaming.
    ModelLookup,
    ModelLoaded,
    RequestModel,
    ModelRequestFinished,
    ReleaseModelRequest,
    // Ped creation.
    PreparePedRecord,
    CreatePed,
    AfterPedCreated,
    ReleasePedRecordValue,
    // Vehicle creation.
    PrepareVehicleRecord,
    CreateVehicle,
    BeginVehicleSetup,
    FinishVehicleSetup,
    ReleaseVehicleRecordPart,
    ReleaseVehicleRecordBlock,
    ReleaseVehicleRecordValue,
    // Objects and outfits.
    CreateObject,
    ModelOutfitKey,
    ModelDefaultOutfit,
    // Removal.
    MissionHolder,
    PedDeletable,
    DeletePed,
    VehicleNeeded,
    DeleteVehicle,
    DeleteObject,
    // Stand-in only: the release method of the object a ped record holds.
    ReleasePedRecordObject,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ModelLookup, 0x000BF810, "model_lookup", false},
    {Fn::ModelLoaded, 0x04F16110, "model_loaded", false},
    {Fn::RequestModel, 0x007A0F90, "request_model", false},
    {Fn::ModelRequestFinished, 0x051E7FF0, "model_request_finished", false},
    {Fn::ReleaseModelRequest, 0x052D56F0, "release_model_request", false},
    {Fn::PreparePedRecord, 0x009AC2E0, "prepare_ped_record", false},
    {Fn::CreatePed, 0x03B6A750, "create_ped", false},
    {Fn::AfterPedCreated, 0x0128AC60, "after_ped_created", false},
    {Fn::ReleasePedRecordValue, 0x050CB0E0, "release_ped_record_value", false},
    {Fn::PrepareVehicleRecord, 0x05285AB0, "prepare_vehicle_record", false},
    {Fn::CreateVehicle, 0x02363CB0, "create_vehicle", false},
    {Fn::BeginVehicleSetup, 0x00A7E7E0, "begin_vehicle_setup", false},
    {Fn::FinishVehicleSetup, 0x00EE2BF0, "finish_vehicle_setup", false},
    {Fn::ReleaseVehicleRecordPart, 0x052858A0, "release_vehicle_record_part", false},
    {Fn::ReleaseVehicleRecordBlock, 0x04D9C130, "release_vehicle_record_block", false},
    {Fn::ReleaseVehicleRecordValue, 0x05224170, "release_vehicle_record_value", false},
    {Fn::CreateObject, 0x024E6B90, "create_object", false},
    {Fn::ModelOutfitKey, 0x027AA9E0, "model_outfit_key", false},
    {Fn::ModelDefaultOutfit, 0x007A0E80, "model_default_outfit", false},
    {Fn::MissionHolder, 0x00B82E60, "mission_holder", false},
    {Fn::PedDeletable, 0x004C8910, "ped_deletable", false},
    {Fn::DeletePed, 0x0124D700, "delete_ped", false},
    {Fn::VehicleNeeded, 0x002FAE00, "vehicle_needed", false},
    {Fn::DeleteVehicle, 0x009EA7E0, "delete_vehicle", false},
    {Fn::DeleteObject, 0x024E6C40, "delete_object", false},
    {Fn::ReleasePedRecordObject, 0x05F00100, "release_ped_record_object", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { StreamingContext, CreationCounter, VehicleSetupHost, ObjectCreationWord, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::StreamingContext, 0x0AAEB6EC, 4}, // only its address is handed over
    {Data::CreationCounter, 0x0A21B750, 4},
    {Data::VehicleSetupHost, 0x099AAD30, 8},
    {Data::ObjectCreationWord, 0x0AB45DF0, 4},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

// A model info (an item of the model-info pool).
struct ModelInfoRecord {
    std::uint8_t unknown_00[0x60];
    std::uint64_t hash;
    std::uint8_t unknown_68[0x31];
    std::uint8_t kind; // low three bits
    std::uint8_t unknown_9a[0x8E];
    std::uint32_t gender; // a ped model's gender word
};
static_assert(offsetof(ModelInfoRecord, hash) == 0x60 && offsetof(ModelInfoRecord, kind) == 0x99 &&
              offsetof(ModelInfoRecord, gender) == 0x128);
// The gender words of female and male ped models.
inline constexpr std::uint32_t kGenderFemale[2] = {0xDF83B9AF, 0x3AB4ABB3};
inline constexpr std::uint32_t kGenderMale[2] = {0xB0ECE884, 0xB8BD4666};
inline constexpr std::uint8_t kModelKindObject = 1;
inline constexpr std::uint8_t kModelKindVehicle = 5;
inline constexpr std::uint8_t kModelKindPed = 6;
inline constexpr std::uint32_t kNoModelIndex = 0x3FFFFF;

// The streaming request word: the request's index in the low 14 bits.
inline constexpr std::uint16_t kRequestIndexBits = 0x3FFF;
inline constexpr std::uint32_t kRequestFlags[3] = {6, 1, 0};

// Fields of an entity's object beside those of GameObject.
struct EntityFields {
    std::uint8_t unknown_00[0x20];
    std::uint64_t model_info;
    std::uint64_t drawable; // set while the entity is drawn
    std::uint8_t unknown_30[0xB8];
    std::uint32_t population; // bits 18 to 21: the population type
};
static_assert(offsetof(EntityFields, model_info) == 0x20 && offsetof(EntityFields, drawable) == 0x28);
static_assert(offsetof(EntityFields, population) == 0xE8);
inline constexpr std::uint32_t kPopulationShift = 18;
inline constexpr std::uint32_t kPopulationAmbient = 3;  // one of the ambient types 1 to 5
inline constexpr std::uint32_t kPopulationScripted = 7; // what scripts create

// The ped creation record (1024 bytes). It comes zeroed; the preparation fills the
// model index, the placement and two parts the caller has to give back, the caller
// sets the flags, and the rest stays zero.
struct PedCreationRecord {
    std::uint16_t flag_00;
    std::uint16_t unknown_02;
    std::uint32_t flag_04;
    std::uint16_t flag_08;
    std::uint16_t unknown_0a;
    std::uint32_t model_index;
    float placement[16];
    std::uint8_t unknown_50[0x10];
    std::uint8_t flag_60;
    std::uint8_t unknown_61[3];
    std::uint8_t flag_64;
    std::uint8_t unknown_65[4];
    std::uint8_t flag_69;
    std::uint8_t unknown_6a[0xA6];
    std::uint64_t object; // released through its own method
    std::uint8_t unknown_118[0x18];
    std::uint64_t value; // released with the field's address
    std::uint8_t unknown_138[0x2C8];
};
static_assert(sizeof(PedCreationRecord) == 1024);
static_assert(offsetof(PedCreationRecord, flag_60) == 0x60 && offsetof(PedCreationRecord, flag_64) == 0x64);
static_assert(offsetof(PedCreationRecord, flag_69) == 0x69 && offsetof(PedCreationRecord, object) == 0x110);
static_assert(offsetof(PedCreationRecord, value) == 0x130);
inline constexpr std::uint16_t kPedFlag00 = 1;
inline constexpr std::uint32_t kPedFlag04 = 7;
inline constexpr std::uint16_t kPedFlag08 = 6;
inline constexpr std::uint8_t kPedFlag60 = 0;
inline constexpr std::uint8_t kPedFlag64 = 1;
inline constexpr std::uint8_t kPedFlag69 = 1;
inline constexpr std::uint32_t kObjectReleaseSlot = 0x10; // method-table slot of the record's object

// The vehicle creation record (2048 bytes, 32-aligned): the fixed values the game
// build wants in it, as (offset, width in bytes, value), in no particular order.
struct FixedValue {
    std::uint32_t offset;
    std::uint8_t width;
    std::uint32_t value;
};
inline constexpr FixedValue kVehicleRecordValues[] = {
    {0x098, 4, 0}, {0x09D, 1, 0},          {0x0D8, 4, 0}, {0x0DC, 4, 0}, {0x120, 4, 0}, {0x129, 1, 0},
    {0x277, 1, 1}, {0x2D8, 4, 0xFFFFFFFF}, {0x2DC, 4, 0}, {0x634, 4, 5}, {0x638, 4, 7}, {0x644, 2, 6},
    {0x691, 1, 1}, {0x693, 1, 0},          {0x694, 1, 0}, {0x695, 1, 1}, {0x696, 1, 1}, {0x6C4, 1, 0},
    {0x6C6, 1, 1}, {0x6D6, 1, 0},          {0x6D7, 1, 0}, {0x6D8, 4, 0}, {0x6E0, 1, 6}, {0x730, 2, 0x0010},
};
inline constexpr std::uint32_t kVehicleRecordBytes = 2048;
inline constexpr std::uint32_t kVehicleRecordModelIndex = 0x630; // u32
inline constexpr std::uint32_t kVehicleRecordPlacement = 0x650;  // sixteen f32
inline constexpr std::uint32_t kVehicleRecordCounter = 0x2D0;    // u32: the creation counter
// Parts of the record the caller gives back: a value (0x130), two blocks (0x148,
// 0xD0) and a part at 0x280 that the game frees only once 0x350 says 0x16.
inline constexpr std::uint32_t kVehicleRecordValue = 0x130;
inline constexpr std::uint32_t kVehicleRecordBlockA = 0x148;
inline constexpr std::uint32_t kVehicleRecordBlockB = 0x0D0;
inline constexpr std::uint32_t kVehicleRecordPart = 0x280;
inline constexpr std::uint32_t kVehicleRecordPartState = 0x350; // u64
inline constexpr std::uint64_t kVehicleRecordPartReleasable = 0x16;

// The fields the caller writes while it gives the blocks and the value back, each
// before the part named goes back, which is in the order block A, value, block B.
enum class RecordPart : std::uint8_t { BlockA, Value, BlockB };
struct ReleaseWrite {
    std::uint32_t offset;
    std::uint8_t width;
    std::uint64_t value;
    RecordPart before;
};
inline constexpr ReleaseWrite kVehicleRecordReleaseWrites[] = {
    {0x158, 8, 0x10, RecordPart::BlockA}, {0x144, 4, 0, RecordPart::BlockA}, {0x140, 4, 0, RecordPart::Value},
    {0x148, 8, 0, RecordPart::Value},     {0x0CC, 4, 0, RecordPart::BlockB},
};

} // namespace standin::layout::spawning
