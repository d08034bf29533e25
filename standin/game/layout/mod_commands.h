// The stand-in game's own description of the script commands the mod finds by hash:
// each hash with the argument words its handler takes and the result words it fills.
// Written independently of the library's binding; a test compares the two entry by
// entry.
#pragma once

#include <cstdint>

namespace standin::layout::mod_commands {

struct HashedCommand {
    std::uint64_t hash;
    const char* name;
    std::uint32_t arg_words;
    std::uint32_t result_words;
};

inline constexpr HashedCommand kHashedCommands[] = {
    {0xFBD03A3C4E6A0057ull, "new_ped_defaults_a", 3, 0},    {0x35EFB1C358CE09F7ull, "new_ped_defaults_b", 3, 0},
    {0x785D414B252FD61Eull, "heli_fly_to", 21, 0},          {0x9A6288581D5D55D0ull, "drive_to_point", 12, 0},
    {0xED8319C0EA379FECull, "boat_drive_to", 15, 0},        {0x294E68AB82610485ull, "set_entity_frozen", 3, 0},
    {0xF4B8DDDEE91BD17Full, "open_parachute", 2, 0},        {0xFE1F80AD8D9CCCDAull, "set_vehicle_on_wheels", 5, 1},
    {0x73B08EDD443F0130ull, "clear_ped_tasks", 7, 0},       {0x34DBCCABDC3002B3ull, "nearest_road_node", 7, 1},
    {0xF8A2AA2669087595ull, "set_vehicle_door_lock", 3, 0}, {0xC94D0257389DD3F2ull, "combat_ready_a", 3, 0},
    {0x65042FA8B2635EFFull, "combat_ready_b", 3, 0},        {0x66F8AD239EB25FDDull, "combat_ready_c", 3, 0},
    {0x03AC94F6EDA40B54ull, "is_point_occupied", 4, 1},     {0x9D26A0FB82422FB7ull, "ped_relationship_group", 2, 1},
    {0x9959D871B7A60E03ull, "ped_in_combat_with", 4, 1},    {0x9268240B607556B2ull, "hold_to_orders_a", 3, 0},
    {0xF043FD1068E2C789ull, "hold_to_orders_b", 3, 0},      {0x566D8862467FF9E2ull, "ped_is_human", 2, 1},
    {0xDA47D31E9BE29968ull, "partner_ped", 0, 1},
};

// What the orders carry, as the stand-in checks it.
inline constexpr std::uint32_t kFlightMode = 4;
inline constexpr float kFlightRadius = 4.0f;
inline constexpr float kFlightUnset = -1.0f;
inline constexpr std::uint32_t kFlightLandFlag = 32;
inline constexpr std::uint32_t kDriveMode = 1;
inline constexpr float kDriveStraightLine = 10.0f;
inline constexpr std::uint32_t kBoatMode = 4;
inline constexpr std::uint32_t kBoatStyle = 0x104087;
inline constexpr float kRoadNodeRange = 3.0f;

// Road-node types the road-node query takes: any road, or the major roads only.
inline constexpr std::uint32_t kRoadNodesAll = 0;
inline constexpr std::uint32_t kRoadNodesMajor = 1;

// The second word of a ped's script handle (the stand-in's entity kind plus one).
inline constexpr std::uint64_t kPedHandleKindWord = 1;

} // namespace standin::layout::mod_commands
