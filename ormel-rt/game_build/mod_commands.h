// Script commands the mod calls by hash (driving and flight orders, behaviour
// switches, queries), with the constants it passes to them. A hash names its
// command in any build; the command-table scan finds the handler.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/game_build/commands.h"

namespace ormel::game_build {

inline constexpr u64 kHashNewPedDefaultsA = 0xFBD03A3C4E6A0057;
inline constexpr u64 kHashNewPedDefaultsB = 0x35EFB1C358CE09F7;
inline constexpr u64 kHashHeliFlyTo = 0x785D414B252FD61E;
inline constexpr u64 kHashDriveToPoint = 0x9A6288581D5D55D0;
inline constexpr u64 kHashBoatDriveTo = 0xED8319C0EA379FEC;
inline constexpr u64 kHashSetEntityFrozen = 0x294E68AB82610485;
inline constexpr u64 kHashOpenParachute = 0xF4B8DDDEE91BD17F;
inline constexpr u64 kHashSetVehicleOnWheels = 0xFE1F80AD8D9CCCDA;
inline constexpr u64 kHashClearPedTasks = 0x73B08EDD443F0130;
inline constexpr u64 kHashNearestRoadNode = 0x34DBCCABDC3002B3;
inline constexpr u64 kHashSetVehicleDoorLock = 0xF8A2AA2669087595;
inline constexpr u64 kHashCombatReadyA = 0xC94D0257389DD3F2;
inline constexpr u64 kHashCombatReadyB = 0x65042FA8B2635EFF;
inline constexpr u64 kHashCombatReadyC = 0x66F8AD239EB25FDD;
inline constexpr u64 kHashIsPointOccupied = 0x03AC94F6EDA40B54;
inline constexpr u64 kHashPedRelationshipGroup = 0x9D26A0FB82422FB7;
inline constexpr u64 kHashPedInCombatWith = 0x9959D871B7A60E03;
inline constexpr u64 kHashHoldToOrdersA = 0x9268240B607556B2;
inline constexpr u64 kHashHoldToOrdersB = 0xF043FD1068E2C789;
// (handle) -> 1 result, non-zero for a human ped; builds without it have no animals.
inline constexpr u64 kHashPedIsHuman = 0x566D8862467FF9E2;
// (handle, group hash): the group a ped falls back to, the second of the two
// relationship-group commands, here called by its hash.
inline constexpr u64 kHashSetPedDefaultGroup = kRelationshipRecords[1].hash;
// () -> 1 result, the first word of the other playable character's ped handle (0: none).
inline constexpr u64 kHashPartnerPed = 0xDA47D31E9BE29968;
// The second word of every ped's script handle.
inline constexpr u64 kPedHandleKindWord = 1;

// Values the orders carry.
inline constexpr u32 kFlightMode = 4;
inline constexpr float kFlightRadius = 4.0f;
inline constexpr float kFlightUnset = -1.0f;
inline constexpr u32 kFlightLandFlag = 32;
inline constexpr u32 kDriveMode = 1;
inline constexpr float kDriveStraightLine = 10.0f;
inline constexpr u32 kBoatMode = 4;
inline constexpr u32 kBoatStyle = 0x104087;
inline constexpr float kRoadNodeRange = 3.0f;
inline constexpr u32 kCombatAbility = 2;
inline constexpr u32 kCombatRange = 2;
inline constexpr u32 kCombatAttributes = 100;
inline constexpr float kNewPedDefault = 1.0f;

} // namespace ormel::game_build
