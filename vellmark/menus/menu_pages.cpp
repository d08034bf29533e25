/*
 * Two switches over the page id give the Crew menu each page's title and its row plan. They take
 * the state as const and rebuild their answer from it on each call, so no plan is kept here that
 * could go stale. An id can have a title before it has a page: High-Risk Ops gets its name from
 * the first switch and the placeholder plan from the second. A new page therefore needs a case in
 * both.
 */
#include "vellmark/menus/menu_pages.h"

#include "vellmark/state/mod_state.h"
#include "vellmark/menus/crew_pages.h"
#include "vellmark/menus/debug_page.h"
#include "vellmark/menus/job_pages.h"
#include "vellmark/menus/settings_page.h"

namespace ormel {

std::string menu_page_title(const ModState& s, MenuPageId page) {
    switch (page) {
    case menu_page::kRoot: return menu_root_title(s);
    case menu_page::kScanRecruit: return "Scan & Recruit";
    case menu_page::kDispatch: return "Dispatch";
    case menu_page::kCrewRoster: return "Crew Roster";
    case menu_page::kManagers: return "Managers";
    case menu_page::kOpsLog: return "Ops Log";
    case menu_page::kSoldier: return "Soldier";
    case menu_page::kDebug: return "Debug";
    case menu_page::kFences: return "Fences (per loot)";
    case menu_page::kInvestments: return "Investments";
    case menu_page::kGarage: return "Garage";
    case menu_page::kGangColour: return "Gang Colour";
    case menu_page::kCrewRequests: return "Crew Requests";
    case menu_page::kCrew: return "Crew";
    case menu_page::kBackup: return "Backup";
    case menu_page::kOrders: return "Orders";
    case menu_page::kSettings: return "Settings";
    case menu_page::kHighRiskOps: return "High-Risk Ops";
    case menu_page::kManagerBriefing: return "Manager Briefing";
    // The name follows ownership at the moment of the call, so a page already open keeps the title
    // it was pushed with.
    case menu_page::kYacht: return s.heist.yacht_owned ? "Ostrel Yacht" : "The Yacht Job";
    case menu_page::kMilitaryJet: return s.heist.jet_owned ? "Military Jet" : "Military Jet Heist";
    default: return {};
    }
}

PagePlan page_not_built(const ModState&) {
    PagePlan plan;
    // The empty action is Kind::Nothing, so the row is shown like others but its Select has
    // nothing to run.
    plan.add(MenuItem{"Coming in a later version of the mod.", {}, {}, MenuItemKind::Action}, {});
    return plan;
}

PagePlan menu_page_plan(const ModState& s, MenuPageId page) {
    switch (page) {
    case menu_page::kRoot: return page_root(s);
    case menu_page::kScanRecruit: return page_scan_recruit(s);
    case menu_page::kDispatch: return page_dispatch(s);
    case menu_page::kCrewRoster: return page_crew_roster(s);
    case menu_page::kManagers: return page_managers(s);
    case menu_page::kOpsLog: return page_ops_log(s);
    case menu_page::kSoldier: return page_soldier(s);
    case menu_page::kFences: return page_fences(s);
    case menu_page::kCrewRequests: return page_crew_requests(s);
    case menu_page::kCrew: return page_crew(s);
    case menu_page::kBackup: return page_backup(s);
    case menu_page::kOrders: return page_orders(s);
    case menu_page::kSettings: return page_settings(s);
    case menu_page::kDebug: return page_debug(s);
    // Two cases meet here: 17 is a known id without a builder and gets the placeholder row, while
    // 21 lies above kLast and gets no rows.
    default: return page > menu_page::kLast ? PagePlan{} : page_not_built(s);
    }
}

} // namespace ormel
