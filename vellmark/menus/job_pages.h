// The pages of the organisation's work in the Crew menu.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/menu/menu_model.h"
#include "vellmark/menus/menu_pages.h"

namespace ormel {

struct ModState;

// The pages of the organisation's work.
PagePlan page_dispatch(const ModState& state);
PagePlan page_managers(const ModState& state);
PagePlan page_orders(const ModState& state);
PagePlan page_fences(const ModState& state);
PagePlan page_crew_requests(const ModState& state);
std::vector<RequestsRowPlan> crew_requests_rows(bool request_open, usize fallen);

} // namespace ormel
