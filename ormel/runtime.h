// Everything the running runtime owns.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/runtime_cell.h"

namespace ormel {

struct RuntimeState {
    u32 home_thread = 0;
    // Registered action names, in registration order.
    std::vector<std::string> action_names;
    u64 ticks = 0;
};

} // namespace ormel
