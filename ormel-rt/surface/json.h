// The two bits of JSON the framework and the mods' apps need for page messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// The text as the inside of a JSON string value.
std::string json_escape(std::string_view text);

// The integer value of the first "key" in the text: the digits and '-' after its
// colon, as a signed 64-bit decimal; none when missing, empty, malformed or too large.
std::optional<i64> json_field(std::string_view json, std::string_view key);

} // namespace ormel
