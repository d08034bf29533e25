#include "vellmark/vehicles/ride_prompts.h"

#include "ormel-rt/text/format.h"

namespace ormel {

namespace {

// What holding the button does: the wheel of a car, the helm of a boat, the stick.
std::string_view hold_word(VehicleClass c) {
    switch (c) {
    case VehicleClass::Boat:
    case VehicleClass::Seaplane: return "steer";
    case VehicleClass::Helicopter: return "fly";
    default: return "drive";
    }
}

} // namespace

std::string_view enter_button_label(u8 style) {
    switch (style) {
    case 1: return "Triangle";
    case 2: return "Y";
    default: return "F";
    }
}

std::string parachute_prompt_text(u8 style) { return format("Hold {} to jump", enter_button_label(style)); }

std::string ride_prompt_text(u8 style, VehicleClass vehicle_class) {
    const std::string_view b = enter_button_label(style);
    return format("Tap {}: ride. Hold {}: {}.", b, b, hold_word(vehicle_class));
}

std::string vehicle_arrived_text(u8 style, std::string_view name, VehicleClass vehicle_class) {
    const std::string_view b = enter_button_label(style);
    const std::string_view where = vehicle_class == VehicleClass::Helicopter ? "down" : "here";
    return format("Your {} is {} (green blip). Tap {} to ride, hold {} to {}.", name, where, b, b,
                  hold_word(vehicle_class));
}

} // namespace ormel
