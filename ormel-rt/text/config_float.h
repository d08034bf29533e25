// Decimal numbers of the settings text read as floats, without a C runtime.
#pragma once

#include <optional>
#include <string_view>

namespace ormel {

// A decimal number rounded to the nearest float; valid when finite and in [minimum, maximum].
std::optional<float> parse_config_float(std::string_view text, float minimum, float maximum);

} // namespace ormel
