// Every order that moves a called vehicle toward a point: a boat order, a car order
// (with the plain drive task where the game has no order command), or the helicopter
// landing control, which turns one target into a high approach, a descent and a
// touchdown with the game's landing mission, re-ordered while nothing happens.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/called_vehicle.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

// Boats at 14 m/s, helicopters through the landing control, everything else (planes
// and the seaplane too) by the car order at 17 m/s. Whether an order was placed.
bool issue_drive_order(const CallCtx& ctx, const Ped& driver, const Vehicle& vehicle, VehicleClass vehicle_class,
                       const Vec3& target, float stop_range, LandingOrders& landing);

// One step of the landing control toward `target`, by the helicopter's distance and
// height: beyond 55 m the approach at speed 20 (32 beyond 140 m), within 55 m the
// descent, and the touchdown once low and near enough; a touchdown within 70 m is
// ordered again every 8000 ms. A spot more than 8 m above the ground around it is a
// roof, flown onto slower and more carefully.
void heli_descend_touchdown(const CallCtx& ctx, const Ped& pilot, const Vehicle& helicopter, const Vec3& target,
                            LandingOrders& landing);

} // namespace ormel
