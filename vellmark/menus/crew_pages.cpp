// The pages of the crew area: Root, Crew, Scan & Recruit, Crew Roster, Soldier, Backup
// and the Ops Log.
#include "vellmark/menus/crew_pages.h"

#include <array>
#include <bit>

#include "ormel-rt/text/format.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/menus/menu_pages.h"
#include "vellmark/menus/menu_texts.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

namespace {

using Kind = RowAction::Kind;

// Only the figure after the slash on Root's Investments row; the sum of tiers is not clamped to
// it.
constexpr u32 kInvestmentTiersMax = 9;

// Shared by action and submenu below. The strings are taken by value and moved on, so a caller can
// give up a temporary or pass a copy.
MenuItem row(MenuItemKind kind, std::string label, std::string value = {}, std::string description = {}) {
    return MenuItem{static_cast<std::string&&>(label), static_cast<std::string&&>(value),
                    static_cast<std::string&&>(description), kind};
}
// Also used for rows that only show text; those are paired with an empty RowAction.
MenuItem action(std::string label, std::string value = {}, std::string description = {}) {
    return row(MenuItemKind::Action, static_cast<std::string&&>(label), static_cast<std::string&&>(value),
               static_cast<std::string&&>(description));
}
// The kind only marks the row as a submenu. The page it leads to comes from the RowAction added
// beside it, so the two must be given together.
MenuItem submenu(std::string label, std::string value = {}, std::string description = {}) {
    return row(MenuItemKind::Submenu, static_cast<std::string&&>(label), static_cast<std::string&&>(value),
               static_cast<std::string&&>(description));
}

// The page id travels in the action's arg, which run_action hands to push_page.
RowAction push(MenuPageId page) { return {Kind::Push, page}; }

// A match is a bool, so it adds 1 or 0 to the count.
usize count_status(const ModState& s, SoldierStatus::Kind kind) {
    usize n = 0;
    for (const Soldier& soldier : s.soldiers)
        n += soldier.status.is(kind);
    return n;
}

// Followers of other kinds are left out, so this can be less than the size of the follower list.
usize backup_followers(const ModState& s) {
    usize n = 0;
    for (const Follower& f : s.followers)
        n += f.kind == follower_kind::kBackup;
    return n;
}

// Gives a view and not a copy; the callers format it into a string of their own at once.
std::string_view scan_key(const ModState& s) { return s.key_texts[0]; }

// A tier without a case here reads as Uninterested.
std::string_view prospect_tier_name(u8 tier) {
    switch (tier) {
    case prospect_tier::kSoldier: return "Willing Soldier";
    case prospect_tier::kElite: return "Elite Soldier";
    case prospect_tier::kManager: return "Operations Manager";
    default: return "Uninterested";
    }
}

// The text follows the result of recruit_rule. Only NeedRep uses the check's own value, as the Rep
// to reach; an accepted prospect shows the cut instead.
std::string recruit_value(const RecruitCheck& check, const Prospect& p) {
    switch (check.kind) {
    case RecruitCheck::Kind::Ok: return format("Recruit ({}% cut)", p.cut);
    case RecruitCheck::Kind::Uninterested: return "Uninterested";
    case RecruitCheck::Kind::NeedRep: return format("Needs {} Rep", check.value);
    case RecruitCheck::Kind::RosterFull: return "Crew Full";
    case RecruitCheck::Kind::ManagerSlotsFull: return "Mgrs Full";
    }
    return {};
}

// Null both when nobody was selected and when the selected id is no longer in the roster. The
// pointer goes into the state's soldier list, so it holds only while that list is unchanged.
const Soldier* selected_soldier(const ModState& s) {
    if (!s.selected_soldier)
        return nullptr;
    for (const Soldier& soldier : s.soldiers)
        if (soldier.id == *s.selected_soldier)
            return &soldier;
    return nullptr;
}

// Rows 1 to 4 of a soldier's page.
std::array<RowAction, 4> soldier_actions(u32 id) {
    // The order must match the rows page_soldier adds after its heading, because it takes them by
    // index. The true in the first two makes run_action pass on this soldier's id; without it the
    // same kinds act on backup as a group. Bail and cutting loose read the id from arg directly.
    return {RowAction{Kind::CallBackup, id, true}, RowAction{Kind::SendHome, id, true}, RowAction{Kind::PayBail, id},
            RowAction{Kind::CutLoose, id}};
}

} // namespace

// Crew size counts the whole roster, jailed and busy soldiers included, against the cap for the
// current Rep.
std::string menu_root_title(const ModState& s) {
    return format("Rep {} | Crew {}/{}", s.rep, s.soldiers.size(), soldier_cap_for_rep(s.rep));
}

// Each add pairs a row with its action, and a selection is later resolved by row index in a newly
// built plan. This page adds the same rows in the same order whatever the state holds; only their
// texts change.
PagePlan page_root(const ModState& s) {
    PagePlan plan;
    plan.add(action("Ostrel Safe", s.safe == 0 ? std::string("Empty") : format_money(s.safe),
                    "Your share that did not fit in the $20,000 wallet. Select to move it all to your bank account "
                    "(BuckMe). Purchases pay from here first."),
             {Kind::CollectSafe});
    plan.add(submenu("Dispatch Squad Mission", format("{} out", s.active_ops.size()),
                     "Send 1-10 soldiers to your waypoint or a district, or lead the job yourself. Jobs take in-game "
                     "hours."),
             push(menu_page::kDispatch));
    // The garage is a bit set with one bit per kind. The mask drops other bits before counting, so
    // with three kinds' bits set the row shows 3 owned.
    plan.add(submenu("Garage", format("{}/{} owned", std::popcount(s.garage & kGarageKindsMask), kGarageKindCount),
                     "Call your cars, boat and aircraft (the last one you called is at the top), buy more, rides."),
             push(menu_page::kGarage));
    // Counts only the active jobs that carry a manager, while the Dispatch row above counts them
    // all.
    usize managed = 0;
    for (const ActiveOp& op : s.active_ops)
        managed += op.manager.has_value();
    plan.add(submenu("Operations Managers",
                     format("{}/{} ({} running)", s.managers.size(), manager_slots_for_rep(s.rep), managed),
                     "Up to 6 job managers plus up to 2 Recruiters who keep bringing in soldiers (by Rep)."),
             push(menu_page::kManagers));
    const usize jailed = count_status(s, SoldierStatus::Kind::Imprisoned);
    // One value has room for one piece of news, so an open request comes before jailed soldiers,
    // and they come before the plain count. With a request open and two soldiers jailed it reads
    // "1 request".
    const std::string crew_value = s.open_request ? std::string("1 request")
                                   : jailed > 0   ? format("{} jailed", jailed)
                                                  : format("{}/{}", s.soldiers.size(), soldier_cap_for_rep(s.rep));
    // The plus in the format prints a sign for positive alignment too, so 5 shows as +5.
    plan.add(submenu("Crew", crew_value,
                     format("Requests and morale ({} {}), roster and bailouts, scan and recruit, the crew chat. {} "
                            "({:+}), {} available, lifetime {} ({} ops).",
                            morale_label(s.morale), s.morale, alignment_label(s.alignment), s.alignment,
                            count_status(s, SoldierStatus::Kind::Available), format_money(s.total_earned), s.total_ops)),
             push(menu_page::kCrew));
    // Key text 1 is the one for calling backup and 2 the one for sending it home; 0 belongs to the
    // scan.
    plan.add(submenu("Backup", format("{}/{}", backup_followers(s), s.max_backup),
                     format("Call backup ({}), send them home ({}), their stance.", s.key_texts[1], s.key_texts[2])),
             push(menu_page::kBackup));
    plan.add(submenu("Orders", std::string(lethality_name(s.lethality)),
                     "Standing orders for the whole crew: the Lethality Directive and a fence for each kind of loot."),
             push(menu_page::kOrders));
    // Sums the tiers of the different upgrades: 2, 0 and 1 show as 3/9 tiers.
    u32 tiers = 0;
    for (u8 t : s.upgrades)
        tiers += t;
    plan.add(submenu("Investments", format("{}/{} tiers", tiers, kInvestmentTiersMax),
                     "Armory (better odds and guns), Intel Network (shorter jobs), Front Businesses (bigger scores)."),
             push(menu_page::kInvestments));
    plan.add(submenu("Settings", {}, "Gang colour, notifications, crew speech, keys."), push(menu_page::kSettings));
    plan.add(submenu("Debug", format("Rep {}", s.rep),
                     "Testing tools: Rep, unlock tiers, finish jobs, skip job time, release jailed crew, log your "
                     "position."),
             push(menu_page::kDebug));
    return plan;
}

// The labels of the first two rows change with the state, but the rows stay in place, so an index
// means the same page before and after a change.
PagePlan page_crew(const ModState& s) {
    PagePlan plan;
    plan.add(submenu(s.open_request ? "Crew Request (1 open)" : "Crew Requests", format("Morale {}", s.morale),
                     "Answer what your people ask of you (yes pays, no hurts morale), and see crew morale."),
             push(menu_page::kCrewRequests));
    const usize jailed = count_status(s, SoldierStatus::Kind::Imprisoned);
    // The value already holds the crew size and cap, so the jailed count goes into the label.
    plan.add(submenu(jailed > 0 ? format("Roster ({} jailed)", jailed) : std::string("Roster & Bailouts"),
                     format("{}/{}", s.soldiers.size(), soldier_cap_for_rep(s.rep)),
                     "Each soldier's page: call them, send them home, pay bail or cut them loose."),
             push(menu_page::kCrewRoster));
    plan.add(submenu("Scan & Recruit", format("{} found", s.prospects.size()),
                     format("Scan the people within 12 m ({}) and recruit willing soldiers or managers.", scan_key(s))),
             push(menu_page::kScanRecruit));
    plan.add(submenu("Crew Group Chat (Ops Log)", format("{} msgs", s.ops_log.size()),
                     "Recent dispatches, payouts, bailouts, requests and manager reports."),
             push(menu_page::kOpsLog));
    return plan;
}

PagePlan page_scan_recruit(const ModState& s) {
    PagePlan plan;
    // Always row 0, which puts prospect i on row i + 1; its action still carries i.
    plan.add(action(format("Scan Nearby ({})", scan_key(s)), "12 m",
                    "Scans the living people within 12 m for soldiers and Operations Managers."),
             {Kind::ScanNearby});
    for (usize i = 0; i < s.prospects.size(); ++i) {
        const Prospect& p = s.prospects[i];
        // Judged again at each build, so a gain in Rep or a crew that fills up changes the value
        // while the page is open.
        const RecruitCheck check = recruit_rule(p.tier, s.rep, s.soldiers.size(), s.managers.size());
        // The row carries the Recruit action whatever the check says; the value only tells the
        // player what to expect. The arg is a position in the prospect list and not an id, so it
        // fits only the list this plan was built from.
        plan.add(action(format("[{}] {} ({}m)", prospect_tier_name(p.tier), p.name, p.distance_m),
                        recruit_value(check, p),
                        format("Stats: CMB {} | STL {} | DRV {} | Cut {}%", p.cmb, p.stl, p.drv, p.cut)),
                 {Kind::Recruit, static_cast<u32>(i)});
    }
    return plan;
}

PagePlan page_crew_roster(const ModState& s) {
    PagePlan plan;
    if (s.soldiers.empty()) {
        // An empty roster still gets a row, with the key to press and an empty action.
        plan.add(action(format("No soldiers - press {}", scan_key(s))), {});
        return plan;
    }
    // Rows and actions are two lists matched by index, so room is made in both.
    plan.rows.reserve(s.soldiers.size());
    plan.actions.reserve(s.soldiers.size());
    for (const Soldier& soldier : s.soldiers) {
        std::string value, description;
        // Every listed status fills in both texts; one without a case would leave them empty.
        switch (soldier.status.kind) {
        case SoldierStatus::Kind::Available:
            value = format("Available ({}% cut)", soldier.cut);
            description = format("CMB {} | STL {} | DRV {} | Ops {}", soldier.cmb, soldier.stl, soldier.drv,
                                 soldier.jobs);
            break;
        case SoldierStatus::Kind::OnMission:
            // The time left is worked out from the return minute and the game clock at each build,
            // so the text counts down as the page refreshes.
            value = format("On Op ({})", job_duration_text(minutes_left(soldier.status.return_at_min, s.game_minutes)));
            description = format("CMB {} | STL {} | DRV {}", soldier.cmb, soldier.stl, soldier.drv);
            break;
        case SoldierStatus::Kind::StreetBackup:
            value = "Street Backup";
            description = "With you right now.";
            break;
        case SoldierStatus::Kind::Imprisoned:
            value = format("JAILED - Bail ${}", soldier.status.bail_cost);
            description = format("In jail. Bail is ${} from your cash.", soldier.status.bail_cost);
            break;
        }
        // Carries the soldier's id and not the row number, so the page opened next finds the same
        // person even if the roster shifts.
        plan.add(action(soldier.name, static_cast<std::string&&>(value), static_cast<std::string&&>(description)),
                 {Kind::ShowSoldier, soldier.id});
    }
    return plan;
}

PagePlan page_soldier(const ModState& s) {
    PagePlan plan;
    // Looked up by id at each build, since the soldier can leave the crew while this page is open.
    const Soldier* soldier = selected_soldier(s);
    if (!soldier) {
        // This row takes index 0 with an empty action. The four actions pushed below then get
        // indexes 1 to 4, the same places they have on the full page, although no rows stand
        // beside them.
        plan.add(action("Soldier has left the crew"), {});
        // The rows as they were act on the selected id; the operations answer for an id
        // that is no longer in the roster.
        if (s.selected_soldier)
            for (const RowAction& a : soldier_actions(*s.selected_soldier))
                plan.actions.push_back(a);
        return plan;
    }
    // A reference into the roster entry, which the caller's borrow of the state keeps in place
    // while the page is built.
    const SoldierStatus& st = soldier->status;
    std::string value;
    switch (st.kind) {
    case SoldierStatus::Kind::Available: value = "Available"; break;
    case SoldierStatus::Kind::OnMission:
        value = format("On a job ({} left)", job_duration_text(minutes_left(st.return_at_min, s.game_minutes)));
        break;
    case SoldierStatus::Kind::StreetBackup: value = "With you"; break;
    case SoldierStatus::Kind::Imprisoned: value = format("In jail (bail ${})", st.bail_cost); break;
    }
    const std::array<RowAction, 4> actions = soldier_actions(soldier->id);
    // A heading that shows the soldier's state and stats; its empty action keeps the four commands
    // at rows 1 to 4.
    plan.add(action(format("{}{}", soldier->name, soldier->elite ? " (Elite)" : ""), static_cast<std::string&&>(value),
                    format("CMB {} | STL {} | DRV {} | Cut {}% | {} jobs done", soldier->cmb, soldier->stl, soldier->drv,
                           soldier->cut, soldier->jobs)),
             {});
    // A dash marks a command that does not fit the soldier's status. The row and its action stay,
    // because removing them would move the rows below to other indexes.
    plan.add(action("\"Come to me\"", st.is(SoldierStatus::Kind::Available) ? "Call" : "-",
                    "Calls just this soldier to your side as backup."),
             actions[0]);
    plan.add(action("\"Go home\"", st.is(SoldierStatus::Kind::StreetBackup) ? "Send" : "-",
                    "This soldier leaves you and is Available again."),
             actions[1]);
    // The bail amount shows only for a jailed soldier, whose status is the one that gives the
    // figure meaning.
    plan.add(action("Pay bail", st.is(SoldierStatus::Kind::Imprisoned) ? format("${}", st.bail_cost) : std::string("-"),
                    "Pays their bail from your cash."),
             actions[2]);
    // Offered in every status, so the value has no dash.
    plan.add(action("Cut loose", "Remove", "Removes them from the crew for good."), actions[3]);
    return plan;
}

PagePlan page_backup(const ModState& s) {
    PagePlan plan;
    // Without a soldier id in the action, run_action passes an empty target, unlike the "Come to
    // me" row of a soldier's page.
    plan.add(action(format("Call Backup ({})", s.key_texts[1]), format("{}/{}", backup_followers(s), s.max_backup),
                    "Spawns Available soldiers next to you, armed; they follow you and ride along."),
             {Kind::CallBackup});
    plan.add(
        action(format("Send Backup Home ({})", s.key_texts[2]), {}, "Your followers walk off and are Available again."),
        {Kind::SendHome});
    // The value names the stance in force now, not the one a selection would switch to.
    plan.add(action("Backup Stance", s.hang_out ? "Hang Out" : "Reinforcements",
                    "Reinforcements fight back when you get hurt; Hang Out only follows you."),
             {Kind::FlipStance});
    return plan;
}

PagePlan page_ops_log(const ModState& s) {
    PagePlan plan;
    if (s.ops_log.empty()) {
        // Keeps the page from being empty before the first message; the row has no effect when
        // chosen.
        plan.add(action("No messages yet."), {});
        return plan;
    }
    // Messages are numbered from 1 in the order the log holds them, so entry 0 reads "1." and the
    // number is a position, not a lasting id.
    for (usize i = 0; i < s.ops_log.size(); ++i)
        plan.add(action(format("{}. {}", i + 1, s.ops_log[i])), {});
    return plan;
}

} // namespace ormel
