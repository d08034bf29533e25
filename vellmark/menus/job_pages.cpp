// The pages that plan and run the organisation's work: Dispatch, Managers, Orders,
// Fences and Crew Requests.
#include "vellmark/menus/job_pages.h"

#include "ormel-rt/text/format.h"
#include "vellmark/controls/controls.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/requests/morale.h"
#include "vellmark/requests/requests.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/jobs/dispatch_preview.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/menus/menu_pages.h"
#include "vellmark/menus/menu_texts.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/requests/welfare.h"

namespace ormel {

namespace {

using Kind = RowAction::Kind;

// Builds the job and crew menu pages from a const ModState. Each page function returns a PagePlan
// that pairs every item with a RowAction, and an empty action marks a row that only informs.
// Nothing changes here: a chosen row takes effect through the action kind and argument stored
// beside it. yacht_gate shapes the high-risk rows on both Dispatch and Managers, while jet_gate
// counts only on Managers. For Crew Requests, crew_requests_rows settles which rows appear and in
// what order, and page_crew_requests then fills in their text.
constexpr u32 kLeadScorePct = 50;
// The four gate numbers below are also written out in row texts, such as "25 crew, 10 wins", so
// those strings have to change with them.
constexpr usize kYachtCrew = 25;
constexpr u32 kYachtWins = 10;
constexpr usize kJetCrew = 50;
constexpr u32 kJetWins = 30;
// Signed 64-bit, so that it has the same type as i64{kMoraleFloor} in the choice between the two
// floors. The Family fund row names 45 in its text as well.
constexpr i64 kFundMoraleFloor = 45;

// The strings are taken by value and moved into the item, which spares a copy of the text the
// pages have just formatted.
MenuItem action(std::string label, std::string value = {}, std::string description = {}) {
    return MenuItem{static_cast<std::string&&>(label), static_cast<std::string&&>(value),
                    static_cast<std::string&&>(description), MenuItemKind::Action};
}
// Sets only the item's kind; the page to open is given by the Push action the caller adds beside
// it.
MenuItem submenu(std::string label, std::string value = {}, std::string description = {}) {
    return MenuItem{static_cast<std::string&&>(label), static_cast<std::string&&>(value),
                    static_cast<std::string&&>(description), MenuItemKind::Submenu};
}

// The forced unlock skips both conditions. Without it both must hold: 30 soldiers and 9 wins keep
// the gate shut.
bool yacht_gate(const ModState& s) {
    return s.heist.force_unlocked || (s.successful_ops >= kYachtWins && s.soldiers.size() >= kYachtCrew);
}
// Says nothing about the yacht; page_managers tests yacht ownership itself where the jet has to
// come second.
bool jet_gate(const ModState& s) {
    return s.heist.force_unlocked || (s.soldiers.size() >= kJetCrew && s.successful_ops >= kJetWins);
}

// A target for which district_of finds no district counts as the map waypoint, which may not be
// set.
std::string_view target_value(const ModState& s, u8 target) {
    if (const District* d = district_of(target))
        return d->name;
    return s.waypoint ? "Waypoint" : "No waypoint";
}

// Returns an owned string because the waypoint's coordinates are formatted on the spot: (812.4,
// -95.7) reads "Map waypoint (812, -96)".
std::string target_long_name(const ModState& s, u8 target) {
    if (const District* d = district_of(target))
        return std::string(d->long_name);
    return s.waypoint ? format("Map waypoint ({:.0}, {:.0})", s.waypoint->x, s.waypoint->y)
                      : std::string("Map waypoint (none set)");
}

// The order of the tests matters: roles that run no jobs are dealt with first, and a running job
// is looked for before the rest time, so a manager whose crew is out does not show as resting.
std::string manager_status(const ModState& s, const Manager& m) {
    // At exactly next_free_min the recruiter is already looking. The strict test also keeps the
    // subtraction above zero: free at 500 with the clock at 380 gives 120 minutes.
    if (m.role == manager_role::kRecruiter)
        return m.next_free_min > s.game_minutes
                   ? format("next recruit in {}", job_duration_text(m.next_free_min - s.game_minutes))
                   : std::string("looking for recruits");
    if (!manager_role::runs_jobs(m.role))
        return "Idle";
    for (const ActiveOp& op : s.active_ops)
        if (op.manager == m.id)
            return format("crew out, back in {}", job_duration_text(minutes_left(op.end_min, s.game_minutes)));
    // Tested before the subtraction below, so the rest time is always at least a minute: free at
    // 900 with the clock at 840 gives 60.
    if (m.next_free_min <= s.game_minutes)
        return "waiting for idle soldiers";
    return format("resting {}", job_duration_text(m.next_free_min - s.game_minutes));
}

// The job kinds each loot kind comes from, as the Fences page names them.
constexpr std::string_view kLootJobs[kLootKinds] = {"Gang Raids", "Jewelry Heists", "Convoy Hits", "VIP Ransom"};

} // namespace

PagePlan page_dispatch(const ModState& s) {
    // Taken once for the whole page, so the kind, distance, odds and money in the different rows
    // belong to the same preview.
    const DispatchPreview p = dispatch_preview(s);
    const JobKindLoot loot = job_kind_loot(p.kind);
    // Targets 0 to 5 are used as they are; a larger stored value is shown as the waypoint.
    const u8 target = s.dispatch_target <= 5 ? s.dispatch_target : kWaypointTarget;
    const std::string duration = job_duration_text(p.duration_min);
    PagePlan plan;
    plan.add(action("Mission Type", std::string(job_kind_name(p.kind)),
                    format("Loot: {} | Base {}-{} | +{} Rep", job_loot_text(p.kind), format_money(loot.loot_min),
                           format_money(loot.loot_max), loot.rep)),
             {Kind::CycleKind});
    // The distance arrives in metres and is shown in kilometres with one decimal, so 1840 reads
    // "1.8 km".
    plan.add(
        action("Target Location", std::string(target_value(s, target)),
               format("{}: {:.1} km away. Further jobs take longer and pay more (+{}%).", target_long_name(s, target),
                      static_cast<double>(p.distance_m) / 1000.0, p.distance_bonus_pct)),
        {Kind::CycleTarget});
    // The chosen size and the number available stand side by side because the size is not cut down
    // to fit here.
    plan.add(action(format("Squad Size (1-{})", kSquadSizeMax), format("{} (Avail: {})", s.squad_size, p.available),
                    "More soldiers: better odds and a bigger haul, but each takes a cut."),
             {Kind::CycleSquad});
    plan.add(action("Lead It Yourself", s.dispatch_lead ? "Yes" : "No",
                    format("Yes: the crew waits at the target (red blip). Go there: armed guards, your crew fights "
                           "beside you, +{}% score if you win.",
                           kLeadScorePct)),
             {Kind::FlipLead});
    // The empty action makes this row a read-out. The figures marked with ~ are estimates from the
    // preview.
    plan.add(action(format("Odds {}% | ~{}", p.chance, duration), format("~{} score", format_money(p.value)),
                    format("~{} game time | Fence: {} | crew ~{} ({}%), you ~{} | Lethality: {}", duration,
                           fence_label(p.fence, p.kind), format_money(p.crew_total), p.paid_pct,
                           format_money(p.boss_part), lethality_name(s.lethality))),
             {});
    plan.add(action(">> DISPATCH NOW <<", {},
                    s.dispatch_lead ? "Sends the squad to the target to wait for you."
                                    : "Sends the squad out now (an off-screen job on the game clock)."),
             {Kind::Dispatch});
    // The first match wins: both owned, then a running heist, then the open gate. With the gate
    // shut it shows the crew count against the yacht's need, so 12 soldiers read "12/25 crew".
    std::string high_risk;
    if (s.heist.yacht_owned && s.heist.jet_owned)
        high_risk = "Both owned";
    else if (s.heist.op)
        high_risk = "In progress";
    else if (yacht_gate(s))
        high_risk = "Available";
    else
        high_risk = format("{}/{} crew", s.soldiers.size(), kYachtCrew);
    plan.add(submenu("High-Risk Ops (Yacht / Jet)", static_cast<std::string&&>(high_risk),
                     "Major multi-step heists with real casualty risk: Steal a Luxury Yacht (25 crew, 10 wins) and "
                     "Steal a Military Jet (50 crew, 30 wins)."),
             {Kind::Push, menu_page::kHighRiskOps});
    return plan;
}

PagePlan page_managers(const ModState& s) {
    const u32 jobs = job_slots_for_rep(s.rep);
    const u32 recruiters = recruiter_slots_for_rep(s.rep);
    PagePlan plan;
    std::string_view meet;
    if (!s.meeting) {
        // The jet is tested first, on the same three conditions that choose `op` below, so the
        // label and the heist it calls for change together.
        meet = jet_gate(s) && s.heist.yacht_owned && !s.heist.jet_owned ? "Military Jet"
               : !yacht_gate(s)                                         ? "25 crew, 10 wins"
                                                                        : "Yacht Job";
    } else {
        // States without a case of their own read "SUV en route".
        switch (s.meeting->state) {
        case MeetingState::WaitingForBoss: meet = "SUV here"; break;
        case MeetingState::Cruising: meet = "Open Briefing"; break;
        case MeetingState::PullingOver: meet = "Pulling over"; break;
        default: meet = "SUV en route"; break;
        }
    }
    // While the meeting cruises the row opens its briefing; otherwise it calls the SUV for
    // the jet once the yacht is won and the jet's gate is open, else for the yacht.
    const bool cruising = s.meeting && s.meeting->state == MeetingState::Cruising;
    const HighRiskOp op = s.heist.yacht_owned && !s.heist.jet_owned && jet_gate(s) ? HighRiskOp::MilitaryJet
                                                                                   : HighRiskOp::Yacht;
    // The heist travels as the action's number, so whatever handles MeetManagers has to turn it
    // back into a HighRiskOp.
    plan.add(action("Meet up with Managers", std::string(meet),
                    "Calls a gang SUV with 3 managers (2 if your partner is nearby) to cruise around and brief you "
                    "on High-Risk Ops. Always repeatable."),
             cruising ? RowAction{Kind::Push, menu_page::kManagerBriefing}
                      : RowAction{Kind::MeetManagers, static_cast<u32>(op)});
    // A running heist is tested before the gate, so it still reads "Running" if the crew has since
    // dropped below the yacht's need.
    plan.add(submenu("High-Risk Ops",
                     s.heist.op       ? "Running"
                     : !yacht_gate(s) ? "Locked"
                                      : "Open",
                     "View prep checklists, odds, launch The Yacht Job or Military Jet Heist, or manage your owned "
                     "Yacht & P-996 LAZER."),
             {Kind::Push, menu_page::kHighRiskOps});
    // Without managers the page ends here with a single hint, and the slot summary is left out.
    // The hint depends on Rep: how to find a manager once there is a slot, otherwise the Rep that
    // is needed.
    if (s.managers.empty()) {
        plan.add(action(manager_slots_for_rep(s.rep) > 0
                            ? format("Scan NPCs with {} to find an Operations Manager!", s.key_texts[0])
                            : format("Unlock Managers at {} Rep (Current: {})", kManagerRep, s.rep)),
                 {});
        return plan;
    }
    // The action carries the position in the list, not the manager's id, so a plan built before
    // the list changes would point at a different manager.
    for (usize i = 0; i < s.managers.size(); ++i) {
        const Manager& m = s.managers[i];
        plan.add(action(m.name, std::string(manager_role_name(m.role)),
                        format("Cut {}% | {} done | {} - select to change order", m.cut, m.jobs, manager_status(s, m))),
                 {Kind::ManagerOrder, static_cast<u32>(i)});
    }
    plan.add(action(format("Slots: {} jobs + {} recruit", jobs, recruiters), {},
                    "Job managers run one job at a time and rest between jobs; the Recruiter brings in a soldier "
                    "every few game hours."),
             {});
    return plan;
}

PagePlan page_orders(const ModState& s) {
    PagePlan plan;
    // Changes the directive in place, whereas the row after it opens a page.
    plan.add(action("Lethality Directive", std::string(lethality_name(s.lethality)),
                    "Shifts mission odds, KIA vs jail risk, and Professional/Ruthless Alignment."),
             {Kind::CycleLethality});
    // "4 kinds" is fixed text and has to agree with kLootKinds.
    plan.add(submenu("Fences (per loot)", "4 kinds",
                     "Pick who buys each kind of loot: Tyrone, Yasmani, a street fence, a broker or a collector."),
             {Kind::Push, menu_page::kFences});
    return plan;
}

PagePlan page_fences(const ModState& s) {
    PagePlan plan;
    // The loot number indexes both s.fences and kLootJobs and is also the NextFence argument, so
    // all three depend on the same order. Ransom has its own description because its choices are
    // told apart by speed and risk.
    for (u8 loot = 0; loot < kLootKinds; ++loot)
        plan.add(action(format("{} ({})", loot_kind_name(loot), kLootJobs[loot]), fence_label(s.fences[loot], loot),
                        loot == loot_kind::kRansom
                            ? "Ransom money: fast & safe, balanced, or high-value with more risk. Select to change."
                            : "Select to pick the next fence. Price is % of the haul; 'risky' lowers job odds."),
                 {Kind::NextFence, loot});
    // The 130% figures are written into the text, not taken from fence_label, so a change of price
    // has to be made here too.
    plan.add(action("Best fences pay 130%", {},
                    "Tyrone pays 130% for drugs, Yasmani 130% for jewelry. Mods can't read which fences your save "
                    "has unlocked yet, so every fence is offered."),
             {});
    return plan;
}

// Needs only two facts, not the whole state. An open request with two fallen gives 8 rows: Morale,
// Yes, No, Fund, Party and three Funeral rows. With neither there are 4: Morale, NoRequest, Fund
// and Party.
std::vector<RequestsRowPlan> crew_requests_rows(bool request_open, usize fallen) {
    std::vector<RequestsRowPlan> rows{{RequestsRow::Morale}};
    if (request_open) {
        rows.push_back({RequestsRow::Yes});
        rows.push_back({RequestsRow::No});
    } else {
        rows.push_back({RequestsRow::NoRequest});
    }
    rows.push_back({RequestsRow::Fund});
    rows.push_back({RequestsRow::Party});
    // The rows depend on whether anyone is waiting, not on how many. Each row's argument is its
    // tier, 0 to 2, which the page uses as an index into kFuneralTiers.
    if (fallen > 0)
        for (u32 tier = 0; tier < 3; ++tier)
            rows.push_back({RequestsRow::Funeral, tier});
    return rows;
}

PagePlan page_crew_requests(const ModState& s) {
    PagePlan plan;
    // Capped before use, so a stored value above the maximum does not reach the label, the odds or
    // the walk-off chance.
    const u8 m = s.morale < kMoraleMax ? s.morale : kMoraleMax;
    for (const RequestsRowPlan& r : crew_requests_rows(s.open_request.has_value(), s.fallen.size())) {
        switch (r.row) {
        case RequestsRow::Morale:
            // The {:+} format prints the sign even when the step is positive. The floor follows
            // the fund, but the gains, losses and the drift toward 55 are fixed text that must be
            // kept in line with the morale rules.
            plan.add(action(format("Crew morale {}/100", m), std::string(morale_label(m)),
                            format("Job odds {:+}. Walk-off chance after a job {}%. Floor {}. Wins +2, failed jobs "
                                   "-3, every soldier lost -6, jailed -3; drifts toward 55. Yes to a request "
                                   "raises it, no lowers it.",
                                   morale_odds_step(m), walk_off_chance_pct(m, s.fund_on),
                                   s.fund_on ? kFundMoraleFloor : i64{kMoraleFloor})),
                     {});
            break;
        case RequestsRow::Yes: {
            // Read without a test because crew_requests_rows lists the Yes and No rows only when
            // open_request has a value, and the state is const while the page is built.
            const CrewRequest& q = *s.open_request;
            const RequestKindRow& kind = request_kind_row(q.kind);
            plan.add(action(format("Yes: {}", request_yes_label(q.kind)), format_money(q.cost),
                            format("{} asks: {}. Pays {} (Safe first, then wallet), morale {:+}.", q.requester_name,
                                   kind.summary, format_money(q.cost), kind.morale_yes)),
                     {Kind::RequestYes});
            break;
        }
        case RequestsRow::No: {
            const CrewRequest& q = *s.open_request;
            plan.add(
                action("No", format("Turn {} down: morale {:+}.", q.requester_name, request_kind_row(q.kind).morale_no)),
                {Kind::RequestNo});
            break;
        }
        case RequestsRow::NoRequest:
            plan.add(action("No open request", {}, "Your drivers and pilots ask now and then during rides."), {});
            break;
        case RequestsRow::Fund:
            // The value shows whether the fund is on now, and selecting the row flips it. The
            // monthly price is worked out from the current roster, so it changes as soldiers join
            // or are lost.
            plan.add(action("Family fund", std::string(on_off(s.fund_on)),
                            format("Healthcare, housing and a legal fund for your crew: {} a month for {} soldiers, "
                                   "billed weekly. Morale never under 45, walk-off chance halved, bail half price.",
                                   format_money(family_fund_monthly(s.soldiers.size())), s.soldiers.size())),
                     {Kind::ToggleFund});
            break;
        case RequestsRow::Party:
            // The price depends on the size of the crew, while the morale gain is the same for any
            // size.
            plan.add(action("All-night party", format_money(party_cost(s.soldiers.size())),
                            format("The whole crew, all night: morale +{}. Once a game day.", kPartyMorale)),
                     {Kind::Party});
            break;
        case RequestsRow::Funeral: {
            // r.arg is the tier set by crew_requests_rows. These rows exist only when someone has
            // fallen, which is what the call to fallen.front() below relies on.
            const FuneralTier& tier = kFuneralTiers[r.arg];
            // Names the first of the fallen in the list, and passes the tier on so that the action
            // knows which funeral was chosen.
            plan.add(action(format("Funeral: {}", tier.name), format_money(tier.cost),
                            format("For {} ({} waiting): morale +{}.", s.fallen.front(), s.fallen.size(), tier.morale)),
                     {Kind::Funeral, r.arg});
            break;
        }
        }
    }
    return plan;
}

} // namespace ormel
