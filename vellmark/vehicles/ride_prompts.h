// The button-prompt texts of rides, in a resolved prompt style; the enter button is the
// style's (`enter_button_name`: "F", "Triangle" or "Y").
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "vellmark/state/control_settings.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

// "Hold F to jump".
std::string parachute_prompt_text(PromptStyle style);
// "Tap F: ride. Hold F: drive." (steer on the water, fly in the air).
std::string ride_prompt_text(PromptStyle style, VehicleClass vehicle_class);
// "Your pickup is here (green blip). Tap F to ride, hold F to drive." with the name as
// given; a helicopter "is down".
std::string vehicle_arrived_text(PromptStyle style, std::string_view name, VehicleClass vehicle_class);

} // namespace ormel
