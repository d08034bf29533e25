// The class of each garage kind: what the job-speed bonus reads of the garage, and what
// the catalog, the calls and the rides choose their checks and legs by.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

enum class VehicleClass : u8 { Car = 0, Boat = 1, Helicopter = 2, Plane = 3, Seaplane = 4 };

inline constexpr u8 kGarageKindCount = 11;

// By garage kind: pickup, muscle car, luxury SUV, sports car, speedboat, helicopter,
// plane, hypercar, seaplane, sea helicopter, race car.
inline constexpr VehicleClass kGarageKindClasses[kGarageKindCount] = {
    VehicleClass::Car,      VehicleClass::Car,        VehicleClass::Car,   VehicleClass::Car,
    VehicleClass::Boat,     VehicleClass::Helicopter, VehicleClass::Plane, VehicleClass::Car,
    VehicleClass::Seaplane, VehicleClass::Helicopter, VehicleClass::Car,
};

// The owned-kind bit set keeps kinds in bits 0 to 10; higher bits name no kind.
inline constexpr u32 kGarageKindsMask = (1u << kGarageKindCount) - 1;

} // namespace ormel
