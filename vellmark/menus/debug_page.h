// The Debug page's rows.
#pragma once

#include "vellmark/menus/menu_pages.h"

namespace ormel {

struct ModState;

// The 19 testing tools of `run_debug_action`, each with what it reads.
PagePlan page_debug(const ModState& state);

} // namespace ormel
