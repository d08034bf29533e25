/*
 * Builds the ride prompts from the style's button name and a verb picked by vehicle class; both
 * ride texts take the verb from one helper, so they can't disagree.
 */
#include "vellmark/vehicles/ride_prompts.h"

#include "ormel-rt/text/format.h"
#include "vellmark/controls/prompt_style.h"

namespace ormel {

namespace {

// What holding the button does: the wheel of a car, the helm of a boat, the stick.
std::string_view hold_word(VehicleClass c) {
    // A seaplane shares the boat's word; classes without a case of their own get the default.
    switch (c) {
    case VehicleClass::Boat:
    case VehicleClass::Seaplane: return "steer";
    case VehicleClass::Helicopter: return "fly";
    default: return "drive";
    }
}

} // namespace

std::string parachute_prompt_text(PromptStyle style) { return format("Hold {} to jump", enter_button_name(style)); }

std::string ride_prompt_text(PromptStyle style, VehicleClass vehicle_class) {
    const std::string_view b = enter_button_name(style);
    return format("Tap {}: ride. Hold {}: {}.", b, b, hold_word(vehicle_class));
}

std::string vehicle_arrived_text(PromptStyle style, std::string_view name, VehicleClass vehicle_class) {
    const std::string_view b = enter_button_name(style);
    // The helicopter alone is "down"; the other classes, seaplane included, are "here".
    const std::string_view where = vehicle_class == VehicleClass::Helicopter ? "down" : "here";
    return format("Your {} is {} (green blip). Tap {} to ride, hold {} to {}.", name, where, b, b,
                  hold_word(vehicle_class));
}

} // namespace ormel
