// The Crew menu's pages: their ids and titles, and for each page one row plan that lists
// the rows as the player sees them together with the action each row's Select runs, so
// the page and the Select handler always agree on what a row is.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

struct ModState;

using MenuPageId = u32;

namespace menu_page {
inline constexpr MenuPageId kRoot = 0;
inline constexpr MenuPageId kScanRecruit = 1;
inline constexpr MenuPageId kDispatch = 2;
inline constexpr MenuPageId kCrewRoster = 3;
inline constexpr MenuPageId kManagers = 4;
inline constexpr MenuPageId kOpsLog = 5;
inline constexpr MenuPageId kSoldier = 6;
inline constexpr MenuPageId kDebug = 7;
inline constexpr MenuPageId kFences = 8;
inline constexpr MenuPageId kInvestments = 9;
inline constexpr MenuPageId kGarage = 10;
inline constexpr MenuPageId kGangColour = 11;
inline constexpr MenuPageId kCrewRequests = 12;
inline constexpr MenuPageId kCrew = 13;
inline constexpr MenuPageId kBackup = 14;
inline constexpr MenuPageId kOrders = 15;
inline constexpr MenuPageId kSettings = 16;
inline constexpr MenuPageId kHighRiskOps = 17;
inline constexpr MenuPageId kManagerBriefing = 18;
inline constexpr MenuPageId kYacht = 19;
inline constexpr MenuPageId kMilitaryJet = 20;
inline constexpr MenuPageId kLast = 20;
} // namespace menu_page

// What a row's Select does.
struct RowAction {
    enum class Kind : u8 {
        Nothing,
        Push,           // arg: the page id
        CollectSafe,    // the Safe into the bank
        ScanNearby,     // a scan that never recruits
        Recruit,        // arg: the prospect's index
        ShowSoldier,    // arg: the soldier's id; selects him and pushes his page
        CallBackup,     // every Available soldier, or arg's soldier with `one`
        SendHome,       // every follower, or arg's soldier with `one`
        PayBail,        // arg: the soldier's id
        CutLoose,       // arg: the soldier's id
        FlipStance,     // backup's Hang Out / Reinforcements
        CycleKind,      // the plan's job kind
        CycleTarget,    // the plan's target
        CycleSquad,     // the plan's squad size
        FlipLead,       // the plan's lead flag
        Dispatch,       // sends the planned job
        MeetManagers,   // arg: the high-risk op the managers' SUV comes for
        ManagerOrder,   // arg: the manager's index
        CycleLethality, // the Lethality Directive
        NextFence,      // arg: the loot kind
        RequestYes,     // the open crew request
        RequestNo,
        ToggleFund,
        Party,
        Funeral,  // arg: the tier
        Setting,  // arg: the SettingsChange
        DebugRow, // arg: the Debug page's row
    };
    Kind kind = Kind::Nothing;
    u32 arg = 0;
    bool one = false;

    bool operator==(const RowAction&) const = default;
};

struct PagePlan {
    std::vector<MenuItem> rows;
    // One action per row. The Soldier page alone keeps the actions of its rows past the
    // one row left when its soldier has gone: a Select made on the page as it was still
    // acts on the soldier's id, and the operation answers for an id no longer there.
    std::vector<RowAction> actions;

    void add(MenuItem row, RowAction action) {
        rows.push_back(static_cast<MenuItem&&>(row));
        actions.push_back(action);
    }
};

// The title a page gets when it is pushed; the Root page's follows the state at every
// rebuild.
std::string menu_page_title(const ModState& state, MenuPageId page);

// The plan of any page id up to kLast; empty above it.
PagePlan menu_page_plan(const ModState& state, MenuPageId page);

// The rows of the Crew Requests page by what they are: the morale, the open request's
// answers (or the line that none is open), the fund, the party and, while fallen
// veterans wait, the three funeral tiers.
enum class RequestsRow : u8 { Morale, Yes, No, NoRequest, Fund, Party, Funeral };
struct RequestsRowPlan {
    RequestsRow row = RequestsRow::Morale;
    u32 arg = 0; // the funeral's tier

    bool operator==(const RequestsRowPlan&) const = default;
};

// The page of a part of the menu that is not built yet: one row that says so.
PagePlan page_not_built(const ModState& state);

} // namespace ormel
