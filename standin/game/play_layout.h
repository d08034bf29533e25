// The stand-in game's own description of what inventories, weapons, outfits, blips,
// the waypoint, probes and heights, player and ped state, cameras, on-screen text,
// text labels and the game's language settings use in the game build it plays:
// functions, commands, hashed commands, data and code bytes, and the records as the
// game lays them out. Written independently of the library's binding; a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout_slots.h"

namespace standin::play {

enum class Fn : std::uint16_t {
    // Items and inventories.
    ItemRecord,
    ResolveItemHash,
    PedInventory,
    FindInventoryItem,
    ItemCount,
    AddInventoryItem,
    TakeInventoryItem,
    InventoryCounter0,
    InventoryCounter1,
    InventoryCounter2,
    InventoryCounter3,
    // Weapons.
    GiveWeapon,
    PedWeaponState,
    ReadyPedForWeapon,
    PedEquipment,
    EquipWeapon,
    DrawWeaponScript,
    WeaponInfo,
    // Outfit records under the game's lock.
    TakeLock,
    ReleaseLock,
    OutfitRecord,
    // Text.
    TextLabel,
    ShowNotification,
    ShowHelpText,
    FillMessage,
    ShowSubtitle,
    // Blips and the waypoint.
    GameAlloc,
    BlipOfId,
    CreateBlip,
    DeleteBlip,
    NameBlip,
    MakeGameString,
    ReleaseGameString,
    SetWaypoint,
    // Heights, the player, the head bone.
    GroundHeight,
    PlayerRecordOfId,
    SetWantedLevel,
    PedSkeleton,
    BoneIndex,
    // The settings' apply operation, where the game's jump at its table entry lands.
    ApplySettings,
    // Stand-in only: the destroy method of a position blip info, and of the infos of
    // the game's own blips.
    DestroyBlipInfo,
    DestroyOtherBlipInfo,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::ItemRecord, 0x00B1ED80, "item_record", false},
    {Fn::ResolveItemHash, 0x03061EF0, "resolve_item_hash", false},
    {Fn::PedInventory, 0x050AB0D0, "ped_inventory", false},
    {Fn::FindInventoryItem, 0x01AEEB20, "find_inventory_item", false},
    {Fn::ItemCount, 0x00D15860, "item_count", false},
    {Fn::AddInventoryItem, 0x011FC930, "add_inventory_item", false},
    {Fn::TakeInventoryItem, 0x011FC840, "take_inventory_item", false},
    {Fn::InventoryCounter0, 0x00B7C9E0, "inventory_counter_0", false},
    {Fn::InventoryCounter1, 0x00B7C910, "inventory_counter_1", false},
    {Fn::InventoryCounter2, 0x00B7C990, "inventory_counter_2", false},
    {Fn::InventoryCounter3, 0x00B7CA30, "inventory_counter_3", false},
    {Fn::GiveWeapon, 0x02EE4C60, "give_weapon", false},
    {Fn::PedWeaponState, 0x04F3A1D0, "ped_weapon_state", false},
    {Fn::ReadyPedForWeapon, 0x04AA44C0, "ready_ped_for_weapon", false},
    {Fn::PedEquipment, 0x050E1520, "ped_equipment", false},
    {Fn::EquipWeapon, 0x00532B80, "equip_weapon", false},
    {Fn::DrawWeaponScript, 0x04AA3160, "draw_weapon_script", false},
    {Fn::WeaponInfo, 0x00081790, "weapon_info", false},
    {Fn::TakeLock, 0x00004B40, "take_lock", false},
    {Fn::ReleaseLock, 0x04D9DAB0, "release_lock", false},
    {Fn::OutfitRecord, 0x02772490, "outfit_record", false},
    {Fn::TextLabel, 0x010FBF80, "text_label", false},
    {Fn::ShowNotification, 0x0225CA60, "show_notification", false},
    {Fn::ShowHelpText, 0x0225CAA0, "show_help_text", false},
    {Fn::FillMessage, 0x02A91B50, "fill_message", false},
    {Fn::ShowSubtitle, 0x01419460, "show_subtitle", false},
    {Fn::GameAlloc, 0x04F97130, "game_alloc", false},
    {Fn::BlipOfId, 0x00C1A850, "blip_of_id", false},
    {Fn::CreateBlip, 0x00C1C150, "create_blip", false},
    {Fn::DeleteBlip, 0x001F1400, "delete_blip", false},
    {Fn::NameBlip, 0x00C1B770, "name_blip", false},
    {Fn::MakeGameString, 0x0375E010, "make_game_string", false},
    {Fn::ReleaseGameString, 0x00C1B950, "release_game_string", false},
    {Fn::SetWaypoint, 0x022E06E0, "set_waypoint", false},
    {Fn::GroundHeight, 0x019AFE80, "ground_height", false},
    {Fn::PlayerRecordOfId, 0x00D01E10, "player_record_of_id", false},
    {Fn::SetWantedLevel, 0x02367480, "set_wanted_level", false},
    {Fn::PedSkeleton, 0x04E258A0, "ped_skeleton", false},
    {Fn::BoneIndex, 0x000746E0, "bone_index", false},
    {Fn::ApplySettings, 0x02244BF0, "apply_settings", true},
    {Fn::DestroyBlipInfo, 0x05F00200, "destroy_blip_info", true},
    {Fn::DestroyOtherBlipInfo, 0x05F00240, "destroy_other_blip_info", true},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Script commands at fixed offsets.
enum class Cmd : std::uint16_t {
    PedWeapon,
    PedArmed,
    NewOutfit,
    ReleaseOutfit,
    OutfitAddItem,
    OutfitDescriptor,
    OutfitReady,
    ApplyOutfit,
    CaptureOutfit,
    StartProbe,
    ProbeResult,
    ScriptGroundZ,
    EntityInterior,
    SetGroupRelation,
    PedLifeState,
    SetPedAccuracy,
    CameraPosition,
    CameraRotation,
    CameraFov,
    SecondCameraPosition,
    SecondCameraRotation,
    SecondCameraFov,
    Count
};

using CommandSlot = CommandSlotOf<Cmd>;

inline constexpr CommandSlot kCommands[] = {
    {Cmd::PedWeapon, 0x04A82950, "ped_weapon", 5},
    {Cmd::PedArmed, 0x04A89230, "ped_armed", 3},
    {Cmd::NewOutfit, 0x03E8F4A0, "new_outfit", 0},
    {Cmd::ReleaseOutfit, 0x03E8EE50, "release_outfit", 1},
    {Cmd::OutfitAddItem, 0x03E82810, "outfit_add_item", 2},
    {Cmd::OutfitDescriptor, 0x03E84BB0, "outfit_descriptor", 1},
    {Cmd::OutfitReady, 0x03E89020, "outfit_ready", 2},
    {Cmd::ApplyOutfit, 0x03E82A30, "apply_outfit", 5},
    {Cmd::CaptureOutfit, 0x03E83710, "capture_outfit", 3},
    {Cmd::StartProbe, 0x04462E00, "start_probe", 8},
    {Cmd::ProbeResult, 0x0445F390, "probe_result", 6},
    {Cmd::ScriptGroundZ, 0x04A87930, "script_ground_z", 3},
    {Cmd::EntityInterior, 0x03E85E00, "entity_interior", 2},
    {Cmd::SetGroupRelation, 0x04BDB410, "set_group_relation", 3},
    {Cmd::PedLifeState, 0x04BCCC30, "ped_life_state", 2},
    {Cmd::SetPedAccuracy, 0x04BD78E0, "set_ped_accuracy", 3},
    {Cmd::CameraPosition, 0x03CD2F10, "camera_position", 0},
    {Cmd::CameraRotation, 0x03CD3090, "camera_rotation", 1},
    {Cmd::CameraFov, 0x03CD2FD0, "camera_fov", 0},
    {Cmd::SecondCameraPosition, 0x03CD1E40, "second_camera_position", 0},
    {Cmd::SecondCameraRotation, 0x03CD1FC0, "second_camera_rotation", 1},
    {Cmd::SecondCameraFov, 0x03CD1EA0, "second_camera_fov", 0},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == static_cast<std::size_t>(Cmd::Count));

// Script commands the mod finds by hash (their hashes are in the game layout's
// table): the argument words each handler takes.
struct HashedWords {
    const char* name;
    std::uint32_t arg_words;
};

inline constexpr HashedWords kHashedWords[] = {
    {"new_ped_defaults_a", 3}, {"new_ped_defaults_b", 3}, {"heli_fly_to", 21},       {"drive_to_point", 12},
    {"boat_drive_to", 15},     {"set_entity_frozen", 3},  {"open_parachute", 2},     {"set_vehicle_on_wheels", 5},
    {"clear_ped_tasks", 7},    {"nearest_road_node", 7},  {"set_vehicle_door_lock", 3}, {"combat_ready_a", 3},
    {"combat_ready_b", 3},     {"combat_ready_c", 3},     {"is_point_occupied", 4},  {"ped_relationship_group", 2},
    {"ped_in_combat_with", 4}, {"hold_to_orders_a", 3},   {"hold_to_orders_b", 3},
};

// Data at fixed offsets.
enum class Data : std::uint16_t {
    ItemTable,
    TransactionCounter,
    OutfitLock,
    BlipManager,
    PositionBlipInfoMethods,
    Waypoint,
    Feed,
    Subtitles,
    LanguageRowCount,
    LanguageRows,
    CurrentLanguage,
    SettingsHolder,
    SettingsMethods,
    Count
};

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::ItemTable, 0x0ABB75A0, 8},
    {Data::TransactionCounter, 0x0AB3CD80, 4},
    {Data::OutfitLock, 0x07895AB8, 0x28}, // the lock object itself
    {Data::BlipManager, 0x0999ABD0, 8},
    {Data::PositionBlipInfoMethods, 0x066E0090, 0x40},
    {Data::Waypoint, 0x074FC268, 8},
    {Data::Feed, 0x078AEF28, 8},
    {Data::Subtitles, 0x0AB7ECA0, 8},
    {Data::LanguageRowCount, 0x07453E00, 4},
    {Data::LanguageRows, 0x07453E08, 8},
    {Data::CurrentLanguage, 0x071B8C70, 4},
    {Data::SettingsHolder, 0x0AAD3CE0, 8},
    {Data::SettingsMethods, 0x06194CC0, 0x50},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// Code bytes of the game that the language switch checks before it writes.
struct CodeBytes {
    std::uint32_t rva;
    std::uint8_t bytes[11];
    std::uint8_t size;
};
// The settings' record accessor (lea rax, [rcx + 0x848]; ret), the apply entry (a
// jump to ApplySettings), and four reads of the language data.
inline constexpr CodeBytes kLanguageCode[] = {
    {0x05073A10, {0x48, 0x8D, 0x81, 0x48, 0x08, 0x00, 0x00, 0xC3}, 8},
    {0x022427F0, {0xE9, 0xFB, 0x23, 0x00, 0x00}, 5},
    {0x05B03783, {0xFF, 0x50, 0x48, 0x8B, 0x90, 0x24, 0x04, 0x00, 0x00, 0x85, 0xD2}, 11},
    {0x02234D82, {0x0F, 0xB6, 0x8C, 0x0E, 0xB8, 0x00, 0x00, 0x00, 0x0F, 0xA3, 0xC1}, 11},
    {0x02234CF3, {0x8B, 0x05, 0x07, 0xF1, 0x21, 0x05}, 6},
    {0x02217641, {0x39, 0x0D, 0x29, 0x16, 0xFA, 0x04}, 6},
};
inline constexpr std::uint32_t kApplySettingsEntry = 0x022427F0;
inline constexpr std::uint32_t kSettingsRecordAccessor = 0x05073A10;

// ---- Records, as the game lays them out ------------------------------------

struct ItemTable {
    std::uint8_t unknown_00[0x58];
    std::uint64_t list;
    std::uint16_t count;
    std::uint8_t unknown_62[6];
};
static_assert(offsetof(ItemTable, list) == 0x58 && offsetof(ItemTable, count) == 0x60);

struct ItemEntry {
    std::uint8_t unknown_00[0x10];
    std::uint32_t hash;
    std::uint32_t unknown_14;
    std::uint32_t kind;
    std::uint8_t unknown_1c[0x4C];
};
static_assert(sizeof(ItemEntry) == 104 && offsetof(ItemEntry, hash) == 0x10 && offsetof(ItemEntry, kind) == 0x18);

struct ItemRecord {
    std::uint8_t unknown_00[0x10];
    std::uint32_t kind;
    std::uint32_t unknown_14;
};
static_assert(offsetof(ItemRecord, kind) == 0x10);

inline constexpr std::uint32_t kKindWeapon = 0xE68A4A98;
inline constexpr std::uint32_t kItemCash = 0x7C407083;

struct InventoryObject {
    std::uint8_t unknown_000[0x10];
    std::uint64_t slots;
    std::uint8_t unknown_018[0x178];
    std::uint64_t item_store; // the store lives here; the word is the stand-in's tag
    std::uint64_t adder;
};
static_assert(offsetof(InventoryObject, slots) == 0x10 && offsetof(InventoryObject, item_store) == 0x190);
static_assert(offsetof(InventoryObject, adder) == 0x198);

struct SlotStore {
    std::uint8_t unknown_00[0x60];
    std::uint32_t group_count;
    std::uint32_t unknown_64;
    std::uint64_t groups;
};
static_assert(offsetof(SlotStore, group_count) == 0x60 && offsetof(SlotStore, groups) == 0x68);

// What an inventory keeps of one item; the 16 bytes at 0x20 name a weapon.
struct InventoryRecord {
    std::uint8_t unknown_00[0x20];
    std::uint64_t weapon_words[2]; // weapon hash in the high half of the first
};
static_assert(offsetof(InventoryRecord, weapon_words) == 0x20);

inline constexpr std::uint32_t kAddTransaction = 0xBC9403C8;
inline constexpr std::uint32_t kTakeTransaction = 0x3B8F078A;

struct GiveRecord {
    std::uint8_t unknown_00[0x64];
    std::uint32_t weapon;
    std::uint8_t unknown_68[8];
    std::uint32_t kind;
    std::uint32_t ammo;
    std::uint32_t flags;
    std::uint8_t unknown_7c[0xC];
};
static_assert(sizeof(GiveRecord) == 136 && offsetof(GiveRecord, weapon) == 0x64);
static_assert(offsetof(GiveRecord, kind) == 0x70 && offsetof(GiveRecord, ammo) == 0x74);
static_assert(offsetof(GiveRecord, flags) == 0x78);
inline constexpr std::uint32_t kGiveKind = 0xBC93F7C8;
inline constexpr std::uint32_t kGiveFlags = 0xA1212100;
inline constexpr std::uint32_t kGiveScratch = 112;

struct WeaponState {
    std::uint8_t unknown_0000[0x49];
    std::uint8_t stance; // bit 0x10
    std::uint8_t unknown_004a[0x140A];
    std::uint8_t flags; // bit 0x20: ready for a weapon
};
static_assert(offsetof(WeaponState, stance) == 0x49 && offsetof(WeaponState, flags) == 0x1454);
inline constexpr std::uint8_t kStanceBit = 0x10;
inline constexpr std::uint8_t kReadyBit = 0x20;

struct EquipRequest {
    std::uint32_t mode; // 1 with the stance bit, else 2
    std::uint32_t kind; // 3
    std::uint8_t unknown_08[5];
    std::uint16_t flags; // 0x0101, unaligned
    std::uint8_t unknown_0f[0x21];
} __attribute__((packed));
static_assert(sizeof(EquipRequest) == 48 && offsetof(EquipRequest, flags) == 0x0D);
inline constexpr std::uint32_t kEquipmentTarget = 0x10;

struct WeaponInfo {
    std::uint8_t unknown_00[0x10];
    std::uint64_t group_record;
};
static_assert(offsetof(WeaponInfo, group_record) == 0x10);
struct WeaponGroupRecord {
    std::uint8_t unknown_00[0x2C];
    std::uint32_t hash;
};
static_assert(offsetof(WeaponGroupRecord, hash) == 0x2C);

struct OutfitRecordLayout {
    std::uint8_t unknown_00[0x4C];
    std::uint32_t count;
    std::uint64_t items; // (hash, variant) pairs
};
static_assert(offsetof(OutfitRecordLayout, count) == 0x4C && offsetof(OutfitRecordLayout, items) == 0x50);

// Blips.
struct BlipObject {
    std::uint8_t unknown_000[0xB0];
    std::uint64_t info;
    std::uint8_t unknown_0b8[0x88];
    std::uint32_t id;
    std::uint32_t unknown_144;
};
static_assert(offsetof(BlipObject, info) == 0xB0 && offsetof(BlipObject, id) == 0x140);

struct PositionBlipInfo {
    std::uint64_t methods;
    std::uint16_t tag;
    std::uint8_t unknown_0a[6];
    float position[3];
    std::uint32_t tail;
};
static_assert(sizeof(PositionBlipInfo) == 0x20 && offsetof(PositionBlipInfo, tag) == 0x08);
static_assert(offsetof(PositionBlipInfo, position) == 0x10 && offsetof(PositionBlipInfo, tail) == 0x1C);
inline constexpr std::uint16_t kPositionBlipTag = 0x0168;
inline constexpr std::uint32_t kDestroySlot = 0x20;

// A game string: the stand-in keeps its token and a copy of the text.
struct GameString {
    std::uint64_t token;
    std::uint64_t text;
};
static_assert(sizeof(GameString) == 16);

struct Waypoint {
    std::uint64_t unknown_00;
    std::uint64_t target;
    std::uint32_t unknown_10;
    float x;
    float y;
    std::uint8_t unknown_1c[0x12];
    std::uint8_t set;
    std::uint8_t unknown_2f;
};
static_assert(offsetof(Waypoint, target) == 0x08 && offsetof(Waypoint, x) == 0x14);
static_assert(offsetof(Waypoint, y) == 0x18 && offsetof(Waypoint, set) == 0x2E);

inline constexpr std::uint32_t kProbeReady = 2;

// A vehicle model info's two label hashes (u32 each).
inline constexpr std::uint32_t kModelNameLabel = 0x118;
inline constexpr std::uint32_t kModelSecondLabel = 0x11C;

struct PlayerRecord {
    std::uint8_t unknown_0000[0x5F2C];
    std::int32_t wanted;
};
static_assert(offsetof(PlayerRecord, wanted) == 0x5F2C);

struct Skeleton {
    std::uint64_t data;
    std::uint8_t unknown_008[0x1CC];
    std::uint32_t bones;
    std::int32_t matrices;
};
static_assert(offsetof(Skeleton, bones) == 0x1D4 && offsetof(Skeleton, matrices) == 0x1D8);
inline constexpr std::uint32_t kHeadBoneId = 0x34C53E77;
inline constexpr std::uint32_t kSlotsBase = 0x30;     // + 96 × matrices + 2 × bone
inline constexpr std::uint32_t kSlotsPerMatrix = 96;
inline constexpr std::uint32_t kOffsetsBase = 0x40;   // + 48 × (matrices + slot)
inline constexpr std::uint32_t kOffsetBytes = 48;

// Text.
struct MessageRecord {
    std::uint64_t text; // the stand-in's copy
    std::uint32_t duration;
    std::uint32_t kind;
    std::uint32_t style;
    std::uint8_t unknown_14[0x28];
    std::uint32_t field_3c; // 1
    std::uint8_t unknown_40[0xC];
    std::uint32_t field_4c; // 0x4200
    std::uint8_t unknown_50[0x10];
};
static_assert(sizeof(MessageRecord) == 96 && offsetof(MessageRecord, field_3c) == 0x3C);
static_assert(offsetof(MessageRecord, field_4c) == 0x4C);
inline constexpr std::uint32_t kMessageKind = 7;
inline constexpr std::uint32_t kMessageStyle = 0xB5EE7624;

// The game's language table and settings object.
struct LanguageRow {
    std::uint32_t key;
    std::uint8_t unknown_04[0x24];
    std::uint64_t names_28;
    std::uint64_t names_30;
    std::uint8_t unknown_38[8];
    std::uint64_t names_40;
    std::uint64_t names_48;
    std::uint8_t unknown_50[0x68];
    std::uint8_t flags;
    std::uint8_t unknown_b9[7];
};
static_assert(sizeof(LanguageRow) == 0xC0 && offsetof(LanguageRow, names_28) == 0x28);
static_assert(offsetof(LanguageRow, names_30) == 0x30 && offsetof(LanguageRow, names_40) == 0x40);
static_assert(offsetof(LanguageRow, names_48) == 0x48 && offsetof(LanguageRow, flags) == 0xB8);
inline constexpr std::uint32_t kDefaultLanguage = 0x8659ED8;

// The settings object, by field offsets: its operation table at 0.
inline constexpr std::uint32_t kSettingsRecord = 0x848;
inline constexpr std::uint32_t kSettingsRecordBytes = 1784;
inline constexpr std::uint32_t kRecordLanguage = 0x424;
inline constexpr std::uint32_t kSettingsLanguage = 0xC6C;
inline constexpr std::uint32_t kSettingsBusyA = 0x2488;
inline constexpr std::uint32_t kSettingsBusyB = 0x248B;
inline constexpr std::uint32_t kSettingsObjectBytes = 0x2490;
inline constexpr std::uint32_t kHolderObject = 0x08; // the holder's pointer to the object
inline constexpr std::uint32_t kApplySlot = 0x40;
inline constexpr std::uint32_t kRecordSlot = 0x48;

} // namespace standin::play
