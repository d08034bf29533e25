// What the gang vehicles hand the measured game build with their orders and queries:
// the road-node types of the road-node query, the driving-style words of the drive
// orders and the flight-flags words of the flight order.
#pragma once

#include "ormel-rt/base.h"

namespace ormel::game_build {

// Road-node types: every road, or the major roads only.
inline constexpr u32 kRoadNodesAll = 0;
inline constexpr u32 kRoadNodesMajor = 1;

// Driving styles.
inline constexpr u32 kStyleDriveOrder = 0x1C422F;    // every drive order of a called car
inline constexpr u32 kStyleOrderFallback = 0x104083; // the plain drive task when the order is missing
inline constexpr u32 kStyleRepositioned = 0x40022F;  // a car put back on the road ahead
inline constexpr u32 kStyleDriveAway = 0x1840AB;     // a driver leaving the boss behind

// Flight flags of the flight order: the high approach, and the careful descent.
inline constexpr i32 kFlightFlagsApproach = -1;
inline constexpr i32 kFlightFlagsDescend = 0;

} // namespace ormel::game_build
