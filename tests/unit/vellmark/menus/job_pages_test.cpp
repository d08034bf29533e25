// The pages of the organisation's work as the player reads them: Dispatch, Managers,
// Orders, Fences and Crew Requests, with the action each row runs.
#include <gtest/gtest.h>

#include "tests/unit/vellmark/menus/page_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/menus/job_pages.h"

namespace {

using namespace ormel;
using Kind = RowAction::Kind;
using St = SoldierStatus;

// The boss and the waypoint are 1500 apart on one axis, which the page shows as 1.5 km. Two
// soldiers are free and one is jailed, so the squad can draw on 2 while the crew counts 3. The
// target and the lethality keep their defaults, read by the page as the waypoint and Balanced.
ModState planned_heist() {
    ModState s;
    s.dispatch_kind = 1;
    s.squad_size = 2;
    s.player_pos = MapPoint{100, 200};
    s.waypoint = MapPoint{100, 1700};
    s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo"), soldier(3, "Dex", St::imprisoned(900))};
    return s;
}

// The score can be traced by hand. The middle of $18,000-$45,000 is 31,500; 4% for distance and
// 20% for the second soldier make it 39,060. Two cuts of 15% take 11,718 and leave 27,342. The 210
// minutes print as 3h 30m.
TEST(JobPages, DispatchPreviewsThePlannedJob) {
    const PagePlan page = page_dispatch(planned_heist());
    EXPECT_EQ(shown(page), (std::vector<std::string>{"Mission Type = Jewelry Heist", "Target Location = Waypoint",
                                                     "Squad Size (1-10) = 2 (Avail: 2)", "Lead It Yourself = No",
                                                     "Odds 41% | ~3h 30m = ~$39,060 score", ">> DISPATCH NOW <<",
                                                     "High-Risk Ops (Yacht / Jet) = 3/25 crew"}));
    EXPECT_EQ(descriptions(page),
              (std::vector<std::string>{
                  "Loot: High-value jewelry | Base $18,000-$45,000 | +45 Rep",
                  "Map waypoint (100, 1700): 1.5 km away. Further jobs take longer and pay more (+4%).",
                  "More soldiers: better odds and a bigger haul, but each takes a cut.",
                  "Yes: the crew waits at the target (red blip). Go there: armed guards, your crew fights beside "
                  "you, +50% score if you win.",
                  "~3h 30m game time | Fence: Black Market Broker (100%) | crew ~$11,718 (30%), you ~$27,342 | "
                  "Lethality: Balanced",
                  "Sends the squad out now (an off-screen job on the game clock).",
                  "Major multi-step heists with real casualty risk: Steal a Luxury Yacht (25 crew, 10 wins) and "
                  "Steal a Military Jet (50 crew, 30 wins)."}));
    // Actions run parallel to the rows, one entry for each. The odds line only informs, so it
    // holds an empty action to keep the later entries lined up.
    EXPECT_EQ(page.actions, (std::vector<RowAction>{{Kind::CycleKind},
                                                    {Kind::CycleTarget},
                                                    {Kind::CycleSquad},
                                                    {Kind::FlipLead},
                                                    {},
                                                    {Kind::Dispatch},
                                                    {Kind::Push, menu_page::kHighRiskOps}}));
    EXPECT_EQ(page.rows[6].kind, MenuItemKind::Submenu);
}

// One page after another is built from the same variable, with edits piling up until the state is
// reset, so the order of the steps matters.
TEST(JobPages, DispatchAtItsEdges) {
    ModState s = planned_heist();
    // With no waypoint the page counts the trip as 2.0 km instead of refusing the plan, which
    // gives +8% at 4% a kilometre.
    s.waypoint.reset();
    s.squad_size = 0;
    s.dispatch_lead = true;
    s.lethality = 0;
    PagePlan page = page_dispatch(s);
    EXPECT_EQ(page.rows[1].value, "No waypoint");
    EXPECT_EQ(page.rows[1].description,
              "Map waypoint (none set): 2.0 km away. Further jobs take longer and pay more (+8%).");
    EXPECT_EQ(page.rows[2].value, "0 (Avail: 2)") << "shown as stored, previewed with one";
    EXPECT_EQ(page.rows[3].value, "Yes");
    // Cuts the description at its last bar, so only the lethality part is compared and the sums
    // before it are left out.
    EXPECT_EQ(page.rows[4].description.substr(page.rows[4].description.rfind('|')), "| Lethality: Low / Non-Lethal");
    EXPECT_EQ(page.rows[5].description, "Sends the squad to the target to wait for you.");

    // Starts again from the plain plan, dropping the missing waypoint, the zero squad and the led
    // job set above.
    s = planned_heist();
    s.waypoint = MapPoint{100, 200};
    s.upgrades = {0, 9, 0};
    s.mission_time_pct = 25;
    // Target 3 is a fixed place, and the boss is put right on it, so the distance is 0.0 km and
    // there is no bonus. Together with the high Intel level and the 25% mission time this brings
    // the duration down to its floor of 10 minutes.
    s.dispatch_target = 3;
    s.player_pos = MapPoint{772.6f, 511.7f};
    page = page_dispatch(s);
    EXPECT_EQ(page.rows[1].value, "Starfish Isl.");
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(page.rows[1].description.rfind("Starfish Island Estates: 0.0 km away.", 0), 0u);
    EXPECT_EQ(page.rows[4].label, "Odds 41% | ~0h 10m");

    // Nobody Available: no odds and no crew pay.
    for (Soldier& soldier : s.soldiers)
        soldier.status = St::on_mission(40);
    page = page_dispatch(s);
    EXPECT_EQ(page.rows[4].label, "Odds 0% | ~0h 10m");
    // With no squad there is no bonus for a second soldier and no cut, and at zero distance no
    // trip bonus, so the boss's share is the bare mean of $31,500.
    EXPECT_NE(page.rows[4].description.find("crew ~$0 (0%), you ~$31,500"), std::string::npos);
}

// Pins which text wins when several apply: both owned comes before a running job, a running job
// before Available, and Available before the crew count.
TEST(JobPages, DispatchHighRiskValue) {
    struct Case {
        void (*change)(ModState&);
        std::string value;
    };
    // Crew alone does not open the row: at 25 soldiers without wins it still shows the count, and
    // 10 wins turn it into Available. Force-unlock skips both conditions, even with a crew of 3.
    const Case cases[] = {
        {[](ModState&) {}, "3/25 crew"},
        {[](ModState& s) { s.soldiers.resize(25); }, "25/25 crew"},
        {[](ModState& s) {
             s.soldiers.resize(25);
             s.successful_ops = 10;
         },
         "Available"},
        {[](ModState& s) { s.heist.force_unlocked = true; }, "Available"},
        {[](ModState& s) {
             s.heist.force_unlocked = true;
             s.heist.op = OpUnderway{};
         },
         "In progress"},
        {[](ModState& s) {
             // A job is under way here as well, yet the row reads "Both owned", so ownership is
             // looked at first.
             s.heist.op = OpUnderway{};
             s.heist.yacht_owned = s.heist.jet_owned = true;
         },
         "Both owned"},
    };
    for (const Case& c : cases) {
        ModState s = planned_heist();
        c.change(s);
        EXPECT_EQ(page_dispatch(s).rows[6].value, c.value);
    }
}

// The fixed clock of 1000 makes each waiting time the difference from it. The page lists two fixed
// rows, then the managers in stored order, then the slots line.
TEST(JobPages, ManagersWithTheirOrdersAndWhatTheyDo) {
    ModState s;
    s.rep = 800; // 3 job slots, 1 recruiter
    s.game_minutes = 1000;
    // The fixed 3 and 12 are the finished jobs and the cut in percent, as the descriptions show.
    auto manager = [](std::string name, u32 id, u8 role, u64 next_free) {
        return Manager{std::move(name), next_free, id, 3, role, 12};
    };
    // Moss is free at 1125, 125 minutes ahead, so 2h 05m. Iris and Otto are free at exactly 1000,
    // which counts as free now, so they show what they are looking or waiting for. Bram's 1061
    // leaves 1h 01m. Tess would rest until 2000, but her crew is out, and that is shown instead.
    s.managers = {manager("Vera", 10, 0, 0),    manager("Moss", 11, 5, 1125), manager("Iris", 12, 5, 1000),
                  manager("Tess", 13, 2, 2000), manager("Otto", 14, 1, 1000), manager("Bram", 15, 4, 1061)};
    // Jobs are tied to a manager by id, here 13 for Tess, not by position in the list. Ending at
    // 1090 gives the 1h 30m on her row.
    ActiveOp own;
    own.manager = 13;
    own.end_min = 1090;
    ActiveOp later = own;
    later.end_min = 1300;
    // The first job has no manager set and must not be credited to anyone on the page.
    s.active_ops = {ActiveOp{}, own, later};
    const PagePlan page = page_managers(s);
    EXPECT_EQ(shown(page), (std::vector<std::string>{
                               "Meet up with Managers = 25 crew, 10 wins", "High-Risk Ops = Locked", "Vera = Idle",
                               "Moss = Recruiter", "Iris = Recruiter", "Tess = Runs Jewelry Heists",
                               "Otto = Runs Gang Raids", "Bram = Runs Ransom Ops", "Slots: 3 jobs + 1 recruit"}));
    const std::vector<std::string> d = descriptions(page);
    EXPECT_EQ(d[2], "Cut 12% | 3 done | Idle - select to change order");
    EXPECT_EQ(d[3], "Cut 12% | 3 done | next recruit in 2h 05m - select to change order");
    EXPECT_EQ(d[4], "Cut 12% | 3 done | looking for recruits - select to change order");
    EXPECT_EQ(d[5], "Cut 12% | 3 done | crew out, back in 1h 30m - select to change order") << "its first job";
    EXPECT_EQ(d[6], "Cut 12% | 3 done | waiting for idle soldiers - select to change order");
    EXPECT_EQ(d[7], "Cut 12% | 3 done | resting 1h 01m - select to change order");
    // The yacht is the target offered even while its conditions are unmet; the row stays
    // selectable and shows what is needed.
    EXPECT_EQ(page.actions[0], (RowAction{Kind::MeetManagers, static_cast<u32>(HighRiskOp::Yacht)}));
    EXPECT_EQ(page.actions[1], (RowAction{Kind::Push, menu_page::kHighRiskOps}));
    // The argument is the manager's index, not the row's: row 7 less the two fixed rows is 5,
    // which is Bram.
    EXPECT_EQ(page.actions[7], (RowAction{Kind::ManagerOrder, 5}));
    EXPECT_EQ(page.actions[8], RowAction{});

    // Seven managers at Rep 3000: ten rows, the slots line last.
    s.rep = 3000;
    s.managers.push_back(manager("Zed", 16, 0, 0));
    // Two fixed rows, seven managers and the slots line make ten.
    const PagePlan full = page_managers(s);
    ASSERT_EQ(full.rows.size(), 10u);
    EXPECT_EQ(full.rows.back().label, "Slots: 6 jobs + 2 recruit");
}

TEST(JobPages, ManagersPageWithoutManagers) {
    ModState s;
    // One Rep short of the threshold. At exactly 250 the unlock hint gives way to the scanning
    // hint, so the limit itself counts as reached.
    s.rep = 249;
    EXPECT_EQ(shown(page_managers(s)).back(), "Unlock Managers at 250 Rep (Current: 249)");
    s.rep = 250;
    // The hint prints the stored key text, so it follows whatever key the player has bound.
    s.key_texts[0] = "F2";
    const PagePlan page = page_managers(s);
    EXPECT_EQ(shown(page).back(), "Scan NPCs with F2 to find an Operations Manager!");
    // Two fixed rows and the hint, which takes the place of both the managers and the slots line
    // and has no action.
    EXPECT_EQ(page.rows.size(), 3u);
    EXPECT_EQ(page.actions.back(), RowAction{});
}

// A meeting, once there is one, decides the first row by its state; without one the row shows the
// next target or the crew and wins still needed. The second row is judged separately from the
// gates and the running job.
TEST(JobPages, MeetUpRowFollowsTheGatesAndTheMeeting) {
    struct Case {
        void (*change)(ModState&);
        std::string meet;
        RowAction action;
        std::string high_risk;
    };
    const RowAction yacht{Kind::MeetManagers, static_cast<u32>(HighRiskOp::Yacht)};
    const RowAction jet{Kind::MeetManagers, static_cast<u32>(HighRiskOp::MilitaryJet)};
    // The jet is offered only when the yacht is owned and the jet's own gate is open. With 49
    // soldiers and 30 wins that gate is one soldier short, so the row falls back to the yacht
    // although it is already owned.
    const Case cases[] = {
        {[](ModState&) {}, "25 crew, 10 wins", yacht, "Locked"},
        {[](ModState& s) { s.heist.force_unlocked = true; }, "Yacht Job", yacht, "Open"},
        {[](ModState& s) {
             s.heist.force_unlocked = true;
             s.heist.yacht_owned = true;
         },
         "Military Jet", jet, "Open"},
        {[](ModState& s) {
             s.soldiers.resize(49);
             s.successful_ops = 30;
             s.heist.yacht_owned = true;
         },
         "Yacht Job", yacht, "Open"}, // 49 crew: the jet's gate is shut
        {[](ModState& s) {
             // A default Meeting is one whose car is still on its way. The running job set beside
             // it changes only the second row.
             s.meeting = Meeting{};
             s.heist.op = OpUnderway{};
         },
         "SUV en route", yacht, "Running"},
        {[](ModState& s) {
             s.meeting = Meeting{};
             s.meeting->state = MeetingState::WaitingForBoss;
         },
         "SUV here", yacht, "Locked"},
        {[](ModState& s) {
             // Cruising is the one state in this table where selecting the row opens the briefing
             // page instead of running the meeting action.
             s.meeting = Meeting{};
             s.meeting->state = MeetingState::Cruising;
         },
         "Open Briefing", RowAction{Kind::Push, menu_page::kManagerBriefing}, "Locked"},
        {[](ModState& s) {
             s.meeting = Meeting{};
             s.meeting->state = MeetingState::PullingOver;
         },
         "Pulling over", yacht, "Locked"},
    };
    for (const Case& c : cases) {
        // Each case gets a new state, so no meeting or unlock leaks into the next one.
        ModState s;
        c.change(s);
        const PagePlan page = page_managers(s);
        EXPECT_EQ(page.rows[0].value, c.meet);
        EXPECT_EQ(page.actions[0], c.action) << c.meet;
        EXPECT_EQ(page.rows[1].value, c.high_risk) << c.meet;
    }
}

TEST(JobPages, OrdersAndFences) {
    ModState s;
    // The position is the loot kind, in the order drugs, jewelry, marked bills, ransom, and the
    // value is the fence. The page still names and prices the stored 3 for ransom instead of
    // correcting it.
    s.fences = {0, 4, 2, 3}; // Ransom at 3: outside its cycle, as a hand-edited store may hold
    const PagePlan orders = page_orders(s);
    EXPECT_EQ(shown(orders),
              (std::vector<std::string>{"Lethality Directive = Balanced", "Fences (per loot) = 4 kinds"}));
    EXPECT_EQ(orders.actions, (std::vector<RowAction>{{Kind::CycleLethality}, {Kind::Push, menu_page::kFences}}));
    const PagePlan fences = page_fences(s);
    EXPECT_EQ(shown(fences),
              (std::vector<std::string>{"Drugs (Gang Raids) = Street Fence (80%, safer)",
                                        "Jewelry (Jewelry Heists) = Yasmani (130%, risky)",
                                        "Marked Bills (Convoy Hits) = High-End Collector (110%, risky)",
                                        "Ransom (VIP Ransom) = Tyrone (90%, risky)", "Best fences pay 130%"}));
    EXPECT_EQ(fences.rows[2].description,
              "Select to pick the next fence. Price is % of the haul; 'risky' lowers job odds.");
    EXPECT_EQ(fences.rows[3].description,
              "Ransom money: fast & safe, balanced, or high-value with more risk. Select to change.");
    // The argument is the loot kind whose fence moves on, equal to the row number because the
    // kinds come first. The closing note has no action.
    EXPECT_EQ(fences.actions[3], (RowAction{Kind::NextFence, 3}));
    EXPECT_EQ(fences.actions[4], RowAction{});
}

// The plan depends on just two inputs, whether a request is open and how many have fallen. An open
// request swaps one row for a yes and a no row, so everything below it moves down by one.
TEST(JobPages, CrewRequestsRowPlan) {
    using R = RequestsRow;
    EXPECT_EQ(crew_requests_rows(false, 0),
              (std::vector<RequestsRowPlan>{{R::Morale}, {R::NoRequest}, {R::Fund}, {R::Party}}));
    // The three funeral rows are the three prices, not the fallen: two dead still give three rows,
    // and none dead gives no funeral rows.
    EXPECT_EQ(
        crew_requests_rows(true, 2),
        (std::vector<RequestsRowPlan>{
            {R::Morale}, {R::Yes}, {R::No}, {R::Fund}, {R::Party}, {R::Funeral, 0}, {R::Funeral, 1}, {R::Funeral, 2}}));
}

TEST(JobPages, CrewRequestsWithARequestAndTwoFallen) {
    ModState s;
    s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo"), soldier(3, "Dex")};
    // Funerals are offered for the first name in the list, so all the funeral rows speak of Dante,
    // while the second name only adds to the count of 2 waiting.
    s.fallen = {"Dante", "Vera"};
    CrewRequest request;
    request.kind = RequestKind::Bail;
    request.cost = 4500;
    request.requester_name = "Tito";
    s.open_request = request;
    const PagePlan page = page_crew_requests(s);
    EXPECT_EQ(shown(page),
              (std::vector<std::string>{"Crew morale 60/100 = Steady", "Yes: Pay the bail = $4,500",
                                        "No = Turn Tito down: morale -4.", "Family fund = Off",
                                        "All-night party = $115,000", "Funeral: Simple burial = $50,000",
                                        "Funeral: Church service = $150,000", "Funeral: Procession = $400,000"}));
    const std::vector<std::string> d = descriptions(page);
    EXPECT_EQ(d[1], "Tito asks: bail for their cousin. Pays $4,500 (Safe first, then wallet), morale +4.");
    // The monthly sum belongs to this roster of 3, so changing the soldiers above changes the
    // expected text.
    EXPECT_EQ(d[3], "Healthcare, housing and a legal fund for your crew: $37,000 a month for 3 soldiers, billed "
                    "weekly. Morale never under 45, walk-off chance halved, bail half price.");
    EXPECT_EQ(d[4], "The whole crew, all night: morale +30. Once a game day.");
    EXPECT_EQ(d[5], "For Dante (2 waiting): morale +8.");
    EXPECT_EQ(d[7], "For Dante (2 waiting): morale +25.");
    EXPECT_EQ(page.actions, (std::vector<RowAction>{{},
                                                    {Kind::RequestYes},
                                                    {Kind::RequestNo},
                                                    {Kind::ToggleFund},
                                                    {Kind::Party},
                                                    {Kind::Funeral, 0},
                                                    {Kind::Funeral, 1},
                                                    {Kind::Funeral, 2}}));

    // Every kind's yes text and morale changes.
    const std::pair<std::string, std::string> kinds[] = {
        {"Yes: Hire the cousin", "morale -3."},     {"Yes: Pay the bail", "morale -4."},
        {"Yes: Pay for the surgery", "morale -6."}, {"Yes: Pay for the funeral", "morale -5."},
        {"Yes: Cover the rent", "morale -3."},      {"Yes: Pay the lawyer", "morale -4."},
        {"Yes: Clear the shop bill", "morale -3."}, {"Yes: Front the buy-in", "morale -2."},
        {"Yes: Pay the dock fee", "morale -3."},    {"Yes: Save the family shop", "morale -4."},
    };
    // The table is indexed by the enum's value, so its order must follow RequestKind and it needs
    // an entry for each of kRequestKinds. Only the kind changes between rounds; the name and the
    // cost stay as set.
    for (u8 k = 0; k < kRequestKinds; ++k) {
        s.open_request->kind = static_cast<RequestKind>(k);
        const PagePlan p = page_crew_requests(s);
        EXPECT_EQ(p.rows[1].label, kinds[k].first);
        EXPECT_EQ(p.rows[2].value, "Turn Tito down: " + kinds[k].second);
    }
}

TEST(JobPages, CrewRequestsMoraleRowAtItsEdges) {
    struct Case {
        u8 morale;
        bool fund;
        std::string label;
        std::string head;
    };
    // The fund halves the walk-off chance in whole numbers, rounding down: 3% becomes 1% and 15%
    // becomes 7%. It also lifts the quoted floor to 45, but a stored morale of 0 is still shown as
    // 0, so the page reports the value without raising it. A stored 200 reads as 100. Morale 59
    // still gives +0 odds, while the default 60 below gives +1.
    const Case cases[] = {
        {45, false, "Crew morale 45/100 = Steady", "Job odds +0. Walk-off chance after a job 3%. Floor 10."},
        {45, true, "Crew morale 45/100 = Steady", "Job odds +0. Walk-off chance after a job 1%. Floor 45."},
        {0, false, "Crew morale 0/100 = Mutinous", "Job odds -5. Walk-off chance after a job 15%. Floor 10."},
        {0, true, "Crew morale 0/100 = Mutinous", "Job odds -5. Walk-off chance after a job 7%. Floor 45."},
        {59, false, "Crew morale 59/100 = Steady", "Job odds +0. Walk-off chance after a job 0%. Floor 10."},
        {100, false, "Crew morale 100/100 = Fanatical", "Job odds +5. Walk-off chance after a job 0%. Floor 10."},
        {200, false, "Crew morale 100/100 = Fanatical", "Job odds +5. Walk-off chance after a job 0%. Floor 10."},
    };
    for (const Case& c : cases) {
        ModState s;
        s.morale = c.morale;
        s.fund_on = c.fund;
        const PagePlan page = page_crew_requests(s);
        EXPECT_EQ(shown(page)[0], c.label);
        // Only the opening of the description is compared, since the rest is the same general text
        // checked once below. The cast makes a failure print the morale as a number, because a u8
        // would be streamed as a character.
        EXPECT_EQ(page.rows[0].description.substr(0, c.head.size()), c.head) << int(c.morale);
        EXPECT_EQ(shown(page)[1], "No open request");
    }
    // A default state starts at morale 60 with the fund off, hence +1 odds and a floor of 10 in
    // the full text.
    ModState s;
    EXPECT_EQ(page_crew_requests(s).rows[0].description,
              "Job odds +1. Walk-off chance after a job 0%. Floor 10. Wins +2, failed jobs -3, every soldier lost -6, "
              "jailed -3; drifts toward 55. Yes to a request raises it, no lowers it.");
}

} // namespace
