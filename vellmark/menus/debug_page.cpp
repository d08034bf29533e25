// The Debug page: 19 testing tools that change the organisation directly or report on
// it. The rows only name them; `run_debug_action` does what each says, for the menu, the
// phone and the test script alike.
#include "vellmark/menus/debug_page.h"

#include "ormel-rt/text/format.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/menus/debug_actions.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// Builds the Debug page from a read-only look at the state: labels and descriptions are fixed
// text, while many values show current figures such as Rep or the Safe. page_debug fills a table
// in the order of the debug_row numbers and turns each table index into the argument of a DebugRow
// action. That index is the only link between a row's text and what run_debug_action does, so the
// two orders must agree.
inline constexpr u32 kTopTierRep = 3000;

// Each test adds 0 or 1. It is the same test release_jailed uses, so the number shown is the
// number that row would free.
usize jailed(const ModState& s) {
    usize n = 0;
    for (const Soldier& soldier : s.soldiers)
        n += soldier.status.is(SoldierStatus::Kind::Imprisoned);
    return n;
}

} // namespace

PagePlan page_debug(const ModState& s) {
    // Formatted once for the four rows that show the current Rep; the unlock row shows its target
    // instead.
    const std::string rep = format("Rep {}", s.rep);
    // Labels and descriptions are views of string literals; only the value is built at run time
    // and has to own its text.
    struct Row {
        std::string_view label;
        std::string value;
        std::string_view description;
    };
    // The place in the table is the row number: the fourth entry has index 3, debug_row::kRepZero.
    // Inserting a row in the middle shifts the actions of all rows after it, and a missing entry
    // would leave a blank row at the end. The clock value is the time within the day: 3000 game
    // minutes % 1440 gives 120.
    const Row rows[debug_row::kCount] = {
        {"+50 Rep", rep, "Add 50 Rep."},
        {"+250 Rep", rep, "Add 250 Rep."},
        {"+1000 Rep", rep, "Add 1000 Rep."},
        {"Set Rep to 0", rep, "Reset Rep to 0 (crew you already have stays)."},
        {"Unlock All Tiers", format("{} Rep", kTopTierRep),
         "Raise Rep to the top tier: elite soldiers, 96 crew, 6 job managers + 2 Recruiters."},
        {"Finish Running Jobs Now", format("{} active", s.active_ops.size()),
         "Bring every running job back now (normal success/fail rolls, one per second)."},
        {"Release All Jailed", format("{} jailed", jailed(s)), "Free every jailed soldier without paying bail."},
        {"Skip 3 Game Hours (jobs)", format("clock {}", job_duration_text(s.game_minutes % 1440)),
         "Moves the ostrel's job clock 3 game hours ahead (not the world clock)."},
        {"+$250,000 to the Safe", format_money(s.safe), "Test money for investments and the garage."},
        {"Check Garage Models", {}, "Looks up the game model for each garage vehicle and writes it to the mod log."},
        {"+4 Soldiers", format("{} crew", s.soldiers.size()),
         "Adds 4 test soldiers to the roster (up to the crew cap)."},
        {"Own Every Garage Vehicle", {}, "Marks every garage vehicle as bought (no money taken)."},
        {"Check Called Vehicle",
         {},
         "Shows the nearest called vehicle's lock state, stolen flag, driver and stage (also in the mod log)."},
        {"Reset All Gang Investments",
         {},
         "Sets Armory, Intel Network and Front Businesses back to level 0 (no refund), to test them from the "
         "start."},
        {"Log My Position",
         {},
         "Shows where you stand (x, y, z, heading) and writes it to the Ops Log and the mod log, to send exact "
         "spots."},
        {"Unlock High-Risk Ops", s.heist.force_unlocked ? "Unlocked" : "Normal",
         "Force-unlock both High-Risk Ops (The Yacht Job & Military Jet Heist) immediately for testing."},
        {"Free Vehicle Calls", s.free_calls ? "On (free)" : "Off (fees)",
         "Waive vehicle call-in fees in Garage and Military Jet for this session."},
        {"Debug: Own Luxury Yacht Now", s.heist.yacht_owned ? "Owned" : "Grant",
         "Grants Luxury Yacht ownership immediately to test anchorage, Sea Sparrow, deck armory & spawn point."},
        {"Debug: Own Military Jet Now", s.heist.jet_owned ? "Owned" : "Grant",
         "Grants Military Jet (P-996 LAZER) ownership immediately to test Wild Hog Airfield rollout."},
    };
    PagePlan plan;
    // The table ends with this function, so the views are copied into strings that the item owns.
    for (u32 i = 0; i < debug_row::kCount; ++i)
        plan.add(
            MenuItem{std::string(rows[i].label), rows[i].value, std::string(rows[i].description), MenuItemKind::Action},
            {RowAction::Kind::DebugRow, i});
    return plan;
}

} // namespace ormel
