// The button-prompt texts of rides, in a resolved prompt style (0 Keyboard,
// 1 PlayStation, 2 Xbox; anything else reads as the keyboard).
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

// The enter button: "F", "Triangle" or "Y".
std::string_view enter_button_label(u8 style);

// "Hold F to jump".
std::string parachute_prompt_text(u8 style);
// "Tap F: ride. Hold F: drive." (steer on the water, fly in the air).
std::string ride_prompt_text(u8 style, VehicleClass vehicle_class);
// "Your pickup is here (green blip). Tap F to ride, hold F to drive." with the name as
// given; a helicopter "is down".
std::string vehicle_arrived_text(u8 style, std::string_view name, VehicleClass vehicle_class);

} // namespace ormel
