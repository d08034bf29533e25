// The organisation's investments: the three lines, the price of each next tier, and the
// job-speed bonus that owned gang vehicles give. Level names and effect texts are in
// vellmark/core/job_tables.h.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr u8 kInvestmentLines = 3;

// "Armory", "Intel Network", "Front Businesses"; any other index is Front Businesses, as
// every investment operation treats it.
std::string_view investment_line_name(u8 line);

// The price of the tier after `level`; none once the line is at level 3 (or above, as an
// outside value may be).
std::optional<u32> investment_next_price(u8 line, u8 level);

// Percent off a job's travel time: 50 with any aircraft owned, else 25 with any car or
// boat, else 0.
u32 garage_bonus(u32 owned_kinds);

} // namespace ormel
