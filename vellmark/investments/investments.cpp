/*
 * Answers the price of a line's next tier and the travel bonus of the owned vehicle kinds. Nothing
 * is stored here: callers pass in the level or the bit mask.
 */
#include "vellmark/investments/investments.h"

#include "vellmark/core/job_tables.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

namespace {

constexpr u32 kTierPrices[kInvestmentLines][3] = {
    {40000, 120000, 300000}, // Armory
    {30000, 90000, 250000},  // Intel Network
    {50000, 150000, 400000}, // Front Businesses
};

u8 line_index(u8 line) { return line <= investment::kIntelNetwork ? line : investment::kFrontBusinesses; }

} // namespace

std::string_view investment_line_name(u8 line) {
    switch (line_index(line)) {
    case investment::kArmory: return "Armory";
    case investment::kIntelNetwork: return "Intel Network";
    default: return "Front Businesses";
    }
}

std::optional<u32> investment_next_price(u8 line, u8 level) {
    if (level >= kInvestmentLevelMax)
        return std::nullopt;
    // The current level is the column of the next tier: Armory at level 1 reads 120000, the price
    // of level 2.
    return kTierPrices[line_index(line)][level];
}

u32 garage_bonus(u32 owned_kinds) {
    bool ground = false;
    for (u8 kind = 0; kind < kGarageKindCount; ++kind) {
        // Bit n of the mask stands for garage kind n. An aircraft ends the scan at once, but a car
        // or boat is only noted, since a later bit may still be an aircraft.
        if (!(owned_kinds & (1u << kind)))
            continue;
        switch (kGarageKindClasses[kind]) {
        case VehicleClass::Helicopter:
        case VehicleClass::Plane:
        case VehicleClass::Seaplane: return 50;
        case VehicleClass::Car:
        case VehicleClass::Boat: ground = true; break;
        }
    }
    return ground ? 25 : 0;
}

} // namespace ormel
