// Models, creation and removal in the measured game build: the model lookup and
// streaming requests, the creation records of peds and vehicles with the values the
// build needs in them, object creation, and the functions that delete entities.
// Every value is an offset from the game image base unless it says it is a field
// offset within a record.
#pragma once

#include <array>

#include "ormel-rt/base.h"

namespace ormel::game_build {

// ---- Models --------------------------------------------------------------------

// (model hash, address of a u32 model index preset to kModelIndexNone, 0) -> model info, 0 for none.
inline constexpr u64 kFnModelLookup = 0xBF810;
inline constexpr u32 kModelIndexNone = 0x3FFFFF; // also "none" when the low 22 bits are all set
inline constexpr u32 kModelIndexMask = 0x3FFFFF;
// Model info fields.
inline constexpr u64 kModelInfoHashField = 0x60; // u64 model hash
inline constexpr u64 kModelInfoKindField = 0x99; // u8, AND kModelKindMask
// u32: the ped model's gender word, two words for each sex.
inline constexpr u64 kModelInfoGenderField = 0x128;
inline constexpr u32 kGenderFemaleWords[2] = {0xDF83B9AF, 0x3AB4ABB3};
inline constexpr u32 kGenderMaleWords[2] = {0xB0ECE884, 0xB8BD4666};
inline constexpr u8 kModelKindMask = 7;
inline constexpr u8 kModelKindVehicle = 5;
inline constexpr u8 kModelKindPed = 6;

// (model index) -> bool loaded.
inline constexpr u64 kFnModelLoaded = 0x4F16110;
// (address of a zeroed u16 request word, address of the u32 model index, kStreamingContext's
// address, address of a zeroed u32, 6, 1, 0, address of 16 zeroed bytes): fills the word.
inline constexpr u64 kFnRequestModel = 0x7A0F90;
inline constexpr u64 kStreamingContext = 0xAAEB6EC; // passed by address, never read
inline constexpr std::array<u32, 3> kRequestModelFlags = {6, 1, 0};
inline constexpr u16 kRequestIndexMask = 0x3FFF; // never 0 in a request the game took
// (address of a u16 holding the request word) -> bool finished.
inline constexpr u64 kFnModelRequestFinished = 0x51E7FF0;
// (address of a u16 holding the request word): gives the request back.
inline constexpr u64 kFnReleaseModelRequest = 0x52D56F0;

// ---- Ped creation ----------------------------------------------------------------

inline constexpr u64 kPedRecordBytes = 1024;
// (record, address of the u32 model index, address of the 64-byte placement matrix).
inline constexpr u64 kFnPreparePedRecord = 0x9AC2E0;
// The creation settings the preparation leaves to its caller, each with its value: the
// game's own ped creations write these six after preparing, and the creation reads the
// record with them (a ped made without them is not made as the game makes its own). They
// are named by their offsets: the measured build shows what it writes, not what each means.
inline constexpr u64 kPedRecordField00 = 0x00; // u16 = 1
inline constexpr u64 kPedRecordField04 = 0x04; // u32 = 7
inline constexpr u64 kPedRecordField08 = 0x08; // u16 = 6
inline constexpr u64 kPedRecordField60 = 0x60; // u8 = 0
inline constexpr u64 kPedRecordField64 = 0x64; // u8 = 1
inline constexpr u64 kPedRecordField69 = 0x69; // u8 = 1
inline constexpr u16 kPedRecordValue00 = 1;
inline constexpr u32 kPedRecordValue04 = 7;
inline constexpr u16 kPedRecordValue08 = 6;
inline constexpr u8 kPedRecordValue60 = 0;
inline constexpr u8 kPedRecordValue64 = 1;
inline constexpr u8 kPedRecordValue69 = 1;
// (record) -> ped object, 0 for none.
inline constexpr u64 kFnCreatePed = 0x3B6A750;
// (ped, 0, 0) after a ped was created.
inline constexpr u64 kFnAfterPedCreated = 0x128AC60;
// Clean-up of the record: a u64 handed with its field's address to kFnReleasePedRecordValue,
// and an object whose own method kPedRecordObjectRelease releases it.
inline constexpr u64 kPedRecordValueField = 0x130;
inline constexpr u64 kFnReleasePedRecordValue = 0x50CB0E0;
inline constexpr u64 kPedRecordObjectField = 0x110;
inline constexpr u64 kPedRecordObjectRelease = 0x10; // method-table slot, called with the object

// ---- Vehicle creation ------------------------------------------------------------

inline constexpr u64 kVehicleRecordBytes = 2048;
inline constexpr u64 kVehicleRecordAlign = 32;
// (record): prepares a zeroed record.
inline constexpr u64 kFnPrepareVehicleRecord = 0x5285AB0;

// A fixed value of the record, kept as the build's own table keeps it: the kind says
// which value is written (an f32 as its 32 bits).
enum class FieldKind : u8 { Byte = 0, U16 = 1, U32 = 2, F32 = 3 };
struct RecordField {
    u64 offset;
    FieldKind kind;
    u8 byte_value;
    u16 u16_value;
    u32 u32_value;
};
static_assert(sizeof(RecordField) == 16);

inline constexpr std::array<RecordField, 20> kVehicleRecordFields = {{
    {0x730, FieldKind::U16, 0, 0x0010, 0},     {0x691, FieldKind::Byte, 1, 0, 0}, {0x693, FieldKind::Byte, 0, 0, 0},
    {0x694, FieldKind::Byte, 0, 0, 0},         {0x696, FieldKind::Byte, 1, 0, 0}, {0x6E0, FieldKind::Byte, 6, 0, 0},
    {0x2D8, FieldKind::U32, 0, 0, 0xFFFFFFFF}, {0x2DC, FieldKind::U32, 0, 0, 0},  {0x098, FieldKind::U32, 0, 0, 0},
    {0x09D, FieldKind::Byte, 0, 0, 0},         {0x6C4, FieldKind::Byte, 0, 0, 0}, {0x6C6, FieldKind::Byte, 1, 0, 0},
    {0x120, FieldKind::U32, 0, 0, 0},          {0x0D8, FieldKind::U32, 0, 0, 0},  {0x0DC, FieldKind::U32, 0, 0, 0},
    {0x6D6, FieldKind::Byte, 0, 0, 0},         {0x6D8, FieldKind::F32, 0, 0, 0}, // 0.0
    {0x6D7, FieldKind::Byte, 0, 0, 0},         {0x695, FieldKind::Byte, 1, 0, 0}, {0x277, FieldKind::Byte, 1, 0, 0},
}};

// Fields written after the table: the model, the placement and the counter, and four more
// creation settings of the game's own vehicle creations, named by their offsets as the
// table's are (the build shows the values, not what each setting means).
inline constexpr u64 kVehicleRecordModelIndexField = 0x630; // u32
inline constexpr u64 kVehicleRecordField634 = 0x634;        // u32 = 5
inline constexpr u64 kVehicleRecordField638 = 0x638;        // u32 = 7
inline constexpr u64 kVehicleRecordField644 = 0x644;        // u16 = 6
inline constexpr u32 kVehicleRecordValue634 = 5;
inline constexpr u32 kVehicleRecordValue638 = 7;
inline constexpr u16 kVehicleRecordValue644 = 6;
inline constexpr u64 kVehicleRecordMatrixField = 0x650;  // four rows of four f32
inline constexpr u64 kVehicleRecordCounterField = 0x2D0; // u32: the creation counter after its increment
inline constexpr u64 kVehicleRecordField129 = 0x129;     // u8 = 0: written last, after the counter
inline constexpr u64 kCreationCounter = 0xA21B750;       // u32 of the game

// (record) -> vehicle object, 0 for none.
inline constexpr u64 kFnCreateVehicle = 0x2363CB0;
// The game object that takes new vehicles into their set-up (u64 at this offset), and
// (that object, vehicle, record, 0xFFFFFFFF) -> bool: it took the vehicle and the record.
inline constexpr u64 kVehicleSetupHost = 0x99AAD30;
inline constexpr u64 kFnBeginVehicleSetup = 0xA7E7E0;
inline constexpr u32 kBeginVehicleSetupAll = 0xFFFFFFFF;
// (vehicle, record): the set-up's completion once the seats are ready.
inline constexpr u64 kFnFinishVehicleSetup = 0xEE2BF0;

// Releasing a vehicle record, in this order: the part at 0x280, the block at 0x148, the
// value at 0x130 and the block at 0xD0, each after the fields that say it may go.
// The state of the part at 0x280: 0x16 says it may be released.
inline constexpr u64 kVehicleRecordRelease350Field = 0x350; // u64 = 0x16 first ...
inline constexpr u64 kVehicleRecordRelease350Value = 0x16;
// The part itself: its address goes to kFnReleaseVehicleRecordPart.
inline constexpr u64 kVehicleRecordRelease280Field = 0x280; // ... then released
inline constexpr u64 kFnReleaseVehicleRecordPart = 0x52858A0;
// The state of the block at 0x148 (0x10 lets it go) and a word beside it (0), both set before
// the block goes.
inline constexpr u64 kVehicleRecordRelease158Field = 0x158; // u64 = 0x10
inline constexpr u64 kVehicleRecordRelease158Value = 0x10;
inline constexpr u64 kVehicleRecordRelease144Field = 0x144; // u32 = 0
// The block: non-zero goes to kFnReleaseVehicleRecordBlock, then the field is 0.
inline constexpr u64 kVehicleRecordRelease148Field = 0x148; // u64
// A word of the value at 0x130: 0 before the value goes back.
inline constexpr u64 kVehicleRecordRelease140Field = 0x140; // u32 = 0
// The value the record holds: to kFnReleaseVehicleRecordValue.
inline constexpr u64 kVehicleRecordRelease130Field = 0x130; // u64
// A word of the block at 0xD0: 0 before the block goes back.
inline constexpr u64 kVehicleRecordReleaseCCField = 0xCC; // u32 = 0
// The second block: non-zero goes to kFnReleaseVehicleRecordBlock.
inline constexpr u64 kVehicleRecordReleaseD0Field = 0xD0; // u64
inline constexpr u64 kFnReleaseVehicleRecordBlock = 0x4D9C130;
inline constexpr u64 kFnReleaseVehicleRecordValue = 0x5224170;

// ---- Object creation ---------------------------------------------------------------

// (model hash, address of the 64-byte placement matrix, 1, the u32 at kObjectCreationWord).
inline constexpr u64 kFnCreateObject = 0x24E6B90;
inline constexpr u64 kObjectCreationWord = 0xAB45DF0;
// Entity fields that tell whether a model is in use: the model info, and a u64 that
// is set while the object is drawn.
inline constexpr u64 kEntityModelInfoField = 0x20;
inline constexpr u64 kEntityDrawableField = 0x28;

// ---- Default outfit of a new ped -----------------------------------------------------

// (address of 16 zeroed bytes, model hash, 0): the first u32 written is 0 when the model has none.
inline constexpr u64 kFnModelOutfitKey = 0x27AA9E0;
// (address of a zeroed 16-byte out record, address of the key, 29, address of 16 zeroed
// bytes, address of 32 zeroed bytes, address of 32 zeroed bytes): the out record's u64 and
// u32 are the outfit descriptor.
inline constexpr u64 kFnModelDefaultOutfit = 0x7A0E80;
inline constexpr u32 kDefaultOutfitSet = 29;

// ---- Removal ---------------------------------------------------------------------

// Population type: bits 18 to 21 of the u32 at this field of a ped or vehicle; 1 to 5 are ambient.
inline constexpr u64 kEntityPopulationField = 0xE8;
inline constexpr u32 kPopulationShift = 18;
inline constexpr u32 kPopulationMask = 0xF;
inline constexpr u32 kPopulationAmbientFirst = 1;
inline constexpr u32 kPopulationAmbientLast = 5;
// (entity object) -> non-zero when a mission holds it.
inline constexpr u64 kFnMissionHolder = 0xB82E60;
// (ped, 0, 0, 0, 0, 0, 0) -> bool: the ped may be deleted.
inline constexpr u64 kFnPedDeletable = 0x4C8910;
// (ped, 0): deletes it.
inline constexpr u64 kFnDeletePed = 0x124D700;
// (vehicle id) -> bool: the player needs the vehicle.
inline constexpr u64 kFnVehicleNeeded = 0x2FAE00;
// (vehicle, 0): deletes it.
inline constexpr u64 kFnDeleteVehicle = 0x9EA7E0;
// (object): deletes it.
inline constexpr u64 kFnDeleteObject = 0x24E6C40;

} // namespace ormel::game_build
