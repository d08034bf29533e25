// The pages of the crew area of the Crew menu.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/menu/menu_model.h"
#include "vellmark/menus/menu_pages.h"

namespace ormel {

struct ModState;

// "Rep {} | Crew {}/{}".
std::string menu_root_title(const ModState& state);
// The pages of the crew area.
PagePlan page_root(const ModState& state);
PagePlan page_crew(const ModState& state);
PagePlan page_scan_recruit(const ModState& state);
PagePlan page_crew_roster(const ModState& state);
PagePlan page_soldier(const ModState& state);
PagePlan page_backup(const ModState& state);
PagePlan page_ops_log(const ModState& state);

} // namespace ormel
