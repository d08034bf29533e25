// The crew area's pages as the player reads them: Root, Crew, Scan & Recruit, the
// roster, a soldier's page, Backup and the Ops Log, with the action each row runs.
#include <gtest/gtest.h>

#include "tests/unit/vellmark/menus/page_text.h"
#include "vellmark/menus/menu_texts.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/menus/crew_pages.h"

namespace {

using namespace ormel;
using Kind = RowAction::Kind;
using St = SoldierStatus;

// Builds one crowded state whose numbers separate what a page counts from what it leaves out; the
// page tests call a page function on it and compare rows, descriptions and actions. Garage bits 0
// and 2 count, giving 2 owned of 11, while bit 12 does not. The upgrades add up to 1 + 2 + 0 = 3
// of 9 tiers. Of the two followers only the default one counts as backup, since the other belongs
// to a led job. The three soldiers are one available, one jailed and one on a mission.
ModState busy_organisation() {
    ModState s;
    s.rep = 300;
    s.morale = 70;
    s.alignment = -20;
    s.total_earned = 1234567;
    s.total_ops = 12;
    s.lethality = 2;
    s.garage = 0b101 | (1u << 12); // bit 12 names no kind
    s.upgrades = {1, 2, 0};
    s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo", St::imprisoned(2500)), soldier(3, "Dex", St::on_mission(90))};
    s.managers.push_back(Manager{"Vera", 0, 4, 0, 1, 12});
    ActiveOp managed;
    managed.manager = 4;
    s.active_ops = {ActiveOp{}, managed};
    Follower squad;
    squad.kind = follower_kind::kLedJobSquad;
    s.followers = {Follower{}, squad};
    return s;
}

TEST(CrewPages, RootShowsTheOrganisationAndOpensEachPart) {
    const ModState s = busy_organisation();
    // A page function takes the state and returns rows and actions as plain data, so no menu or
    // game is needed to check it.
    const PagePlan root = page_root(s);
    EXPECT_EQ(menu_root_title(s), "Rep 300 | Crew 3/16");
    EXPECT_EQ(shown(root), (std::vector<std::string>{"Ostrel Safe = Empty", "Dispatch Squad Mission = 2 out",
                                                     "Garage = 2/11 owned", "Operations Managers = 1/2 (1 running)",
                                                     "Crew = 1 jailed", "Backup = 1/3", "Orders = High Lethality",
                                                     "Investments = 3/9 tiers", "Settings", "Debug = Rep 300"}));
    const std::vector<std::string> d = descriptions(root);
    EXPECT_EQ(d[0], "Your share that did not fit in the $20,000 wallet. Select to move it all to your bank account "
                    "(BuckMe). Purchases pay from here first.");
    EXPECT_EQ(d[4], "Requests and morale (Loyal 70), roster and bailouts, scan and recruit, the crew chat. "
                    "Professional (-20), 1 available, lifetime $1,234,567 (12 ops).");
    EXPECT_EQ(d[5], "Call backup (I), send them home (U), their stance.");
    EXPECT_EQ(d[8], "Gang colour, notifications, crew speech, keys.");
    EXPECT_EQ(root.rows[0].kind, MenuItemKind::Action);
    // Starts at 1 because row 0, the Safe, acts at once, while the other rows open a page.
    for (usize i = 1; i < root.rows.size(); ++i)
        EXPECT_EQ(root.rows[i].kind, MenuItemKind::Submenu) << i;
    const std::vector<RowAction> expected = {{Kind::CollectSafe},
                                             {Kind::Push, menu_page::kDispatch},
                                             {Kind::Push, menu_page::kGarage},
                                             {Kind::Push, menu_page::kManagers},
                                             {Kind::Push, menu_page::kCrew},
                                             {Kind::Push, menu_page::kBackup},
                                             {Kind::Push, menu_page::kOrders},
                                             {Kind::Push, menu_page::kInvestments},
                                             {Kind::Push, menu_page::kSettings},
                                             {Kind::Push, menu_page::kDebug}};
    // Actions are matched to rows by position, so inserting or moving a row means moving its
    // action too.
    EXPECT_EQ(root.actions, expected);
}

// The Crew value shows the most pressing fact: an open request first, then the number jailed, and
// the head count against capacity only when there is neither.
TEST(CrewPages, RootSafeAndCrewValues) {
    struct Case {
        u64 safe;
        bool request;
        u32 jailed;
        std::string safe_value;
        std::string crew_value;
    };
    const Case cases[] = {
        {0, false, 0, "Empty", "2/6"},
        {1, false, 1, "$1", "1 jailed"},
        {1234567, true, 2, "$1,234,567", "1 request"}, // the request before the jailed
        {999, false, 2, "$999", "2 jailed"},
    };
    for (const Case& c : cases) {
        ModState s;
        s.safe = c.safe;
        s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo")};
        // Jails the first soldiers in the list. The list has two, so a case may not ask for more
        // than 2.
        for (u32 i = 0; i < c.jailed; ++i)
            s.soldiers[i].status = St::imprisoned(100);
        // A default request is enough: the page looks at whether one is present.
        if (c.request)
            s.open_request = CrewRequest{};
        const PagePlan root = page_root(s);
        EXPECT_EQ(root.rows[0].value, c.safe_value) << c.safe;
        EXPECT_EQ(root.rows[4].value, c.crew_value) << c.safe;
    }
}

TEST(CrewPages, AlignmentAndMoraleLabelsAtTheirEdges) {
    struct Alignment {
        i32 value;
        std::string shown;
    };
    // Each band is tested on both sides of its limits. -60 and -20 belong to the lower band and 20
    // and 60 to the upper one, so the middle band runs from -19 to 19. Zero is shown with a plus
    // sign.
    const Alignment alignments[] = {
        {-100, "Ghost Professional (-100)"},
        {-60, "Ghost Professional (-60)"},
        {-59, "Professional (-59)"},
        {-20, "Professional (-20)"},
        {-19, "Pragmatic (-19)"},
        {0, "Pragmatic (+0)"},
        {19, "Pragmatic (+19)"},
        {20, "Ruthless (+20)"},
        {59, "Ruthless (+59)"},
        {60, "Apex Warlord (+60)"},
        {100, "Apex Warlord (+100)"},
    };
    for (const Alignment& a : alignments) {
        ModState s;
        s.alignment = a.value;
        // The leading ". " ties the match to the start of the label. Without it "Professional
        // (-60)" would also be found inside "Ghost Professional (-60)".
        EXPECT_NE(page_root(s).rows[4].description.find(". " + a.shown + ", 0 available"), std::string::npos) << a.value;
    }
    struct Morale {
        u8 value;
        std::string_view label;
    };
    // The labels change at 25, 45, 65 and 85. The 255 lies above the 0 to 100 scale and still gets
    // the top label.
    const Morale morales[] = {{0, "Mutinous"},   {24, "Mutinous"},   {25, "Unhappy"},   {44, "Unhappy"},
                              {45, "Steady"},    {64, "Steady"},     {65, "Loyal"},     {84, "Loyal"},
                              {85, "Fanatical"}, {100, "Fanatical"}, {255, "Fanatical"}};
    for (const Morale& m : morales)
        EXPECT_EQ(morale_label(m.value), m.label) << int(m.value);
    ModState s;
    s.morale = 24;
    // Position 0 makes this a check on how the description begins.
    EXPECT_EQ(page_root(s).rows[4].description.rfind("Requests and morale (Mutinous 24), ", 0), 0u);
}

TEST(CrewPages, CrewPageLeadsToRequestsRosterScanAndChat) {
    ModState s = busy_organisation();
    s.prospects.resize(2);
    s.ops_log = {"[BAIL] Bailed out Kilo for $2500"};
    PagePlan crew = page_crew(s);
    // The jailed soldier changes the roster row's label, while its value keeps counting him: 3 of
    // 16.
    EXPECT_EQ(shown(crew), (std::vector<std::string>{"Crew Requests = Morale 70", "Roster (1 jailed) = 3/16",
                                                     "Scan & Recruit = 2 found", "Crew Group Chat (Ops Log) = 1 msgs"}));
    EXPECT_EQ(descriptions(crew)[2], "Scan the people within 12 m (O) and recruit willing soldiers or managers.");
    EXPECT_EQ(crew.actions, (std::vector<RowAction>{{Kind::Push, menu_page::kCrewRequests},
                                                    {Kind::Push, menu_page::kCrewRoster},
                                                    {Kind::Push, menu_page::kScanRecruit},
                                                    {Kind::Push, menu_page::kOpsLog}}));
    s.open_request = CrewRequest{};
    s.soldiers[1].status = St::available();
    // The earlier plan is a snapshot, so the page has to be built again to see the request and the
    // released soldier.
    crew = page_crew(s);
    EXPECT_EQ(crew.rows[0].label, "Crew Request (1 open)");
    EXPECT_EQ(crew.rows[1].label, "Roster & Bailouts");
}

TEST(CrewPages, ScanPageOffersEveryProspectWithTheJoiningRule) {
    ModState s;
    // The first key text is the one shown in the scan row's label.
    s.key_texts[0] = "F2";
    auto prospect = [](std::string name, u8 tier, u32 metres) {
        Prospect p;
        p.name = std::move(name);
        p.tier = tier;
        p.distance_m = metres;
        p.cmb = 7;
        p.cut = 18;
        return p;
    };
    // One prospect of each tier, with Rep still at 0. The manager and the elite therefore show the
    // Rep they need (250 and 150), while the ordinary soldier can be recruited at once.
    s.prospects = {prospect("Vera", prospect_tier::kManager, 3), prospect("Ash", prospect_tier::kElite, 5),
                   prospect("Nico", prospect_tier::kSoldier, 11), prospect("Lou", prospect_tier::kUninterested, 0)};
    PagePlan scan = page_scan_recruit(s);
    EXPECT_EQ(shown(scan),
              (std::vector<std::string>{"Scan Nearby (F2) = 12 m", "[Operations Manager] Vera (3m) = Needs 250 Rep",
                                        "[Elite Soldier] Ash (5m) = Needs 150 Rep",
                                        "[Willing Soldier] Nico (11m) = Recruit (18% cut)",
                                        "[Uninterested] Lou (0m) = Uninterested"}));
    EXPECT_EQ(scan.rows[3].description, "Stats: CMB 7 | STL 5 | DRV 5 | Cut 18%");
    EXPECT_EQ(scan.actions[0], RowAction{Kind::ScanNearby});
    // The scan row comes first and shifts the list by one: row 2 is Ash, who is prospect 1.
    EXPECT_EQ(scan.actions[2], (RowAction{Kind::Recruit, 1})) << "row n recruits prospect n - 1";

    // A full roster and full manager slots.
    s.rep = 250;
    // Exactly full at 250 Rep, where the crew holds 16 and there are two manager slots. The Rep
    // rule is now met, so the value names the lack of room instead.
    s.soldiers.resize(16);
    s.managers.resize(2);
    scan = page_scan_recruit(s);
    EXPECT_EQ(scan.rows[1].value, "Mgrs Full");
    EXPECT_EQ(scan.rows[3].value, "Crew Full");
}

TEST(CrewPages, RosterRowsByStatus) {
    ModState s;
    s.game_minutes = 500;
    // Against a clock of 500, Kilo's 625 leaves 125 minutes, shown as 2h 05m. Dex's 499 has
    // already passed and shows 0h 00m rather than wrapping round below zero. The ids 7 and 9
    // differ from the list positions, so mixing up the two would be noticed.
    s.soldiers = {soldier(1, "Rico"), soldier(2, "Kilo", St::on_mission(625)), soldier(3, "Dex", St::on_mission(499)),
                  soldier(7, "Ash", St::street_backup()), soldier(9, "Lou", St::imprisoned(12500))};
    s.soldiers[0].jobs = 4;
    s.soldiers[0].cut = 20;
    const PagePlan roster = page_crew_roster(s);
    EXPECT_EQ(shown(roster),
              (std::vector<std::string>{"Rico = Available (20% cut)", "Kilo = On Op (2h 05m)", "Dex = On Op (0h 00m)",
                                        "Ash = Street Backup", "Lou = JAILED - Bail $12500"}));
    EXPECT_EQ(descriptions(roster), (std::vector<std::string>{"CMB 5 | STL 5 | DRV 5 | Ops 4", "CMB 5 | STL 5 | DRV 5",
                                                              "CMB 5 | STL 5 | DRV 5", "With you right now.",
                                                              "In jail. Bail is $12500 from your cash."}));
    EXPECT_EQ(roster.actions[4], (RowAction{Kind::ShowSoldier, 9})) << "by id, not by row";

    s.soldiers.clear();
    EXPECT_EQ(shown(page_crew_roster(s)), std::vector<std::string>{"No soldiers - press O"});
    // The placeholder row has an action too, a default one, which keeps rows and actions the same
    // length.
    EXPECT_EQ(page_crew_roster(s).actions, std::vector<RowAction>{RowAction{}});
}

TEST(CrewPages, SoldierPageByStatus) {
    struct Case {
        St status;
        bool elite;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {St::available(),
         false,
         {"Rico = Available", "\"Come to me\" = Call", "\"Go home\" = -", "Pay bail = -", "Cut loose = Remove"}},
        {St::on_mission(1000),
         true,
         {"Rico (Elite) = On a job (1h 40m left)", "\"Come to me\" = -", "\"Go home\" = -", "Pay bail = -",
          "Cut loose = Remove"}},
        {St::street_backup(),
         false,
         {"Rico = With you", "\"Come to me\" = -", "\"Go home\" = Send", "Pay bail = -", "Cut loose = Remove"}},
        {St::imprisoned(4000),
         false,
         {"Rico = In jail (bail $4000)", "\"Come to me\" = -", "\"Go home\" = -", "Pay bail = $4000",
          "Cut loose = Remove"}},
    };
    for (const Case& c : cases) {
        ModState s;
        s.game_minutes = 900;
        // Rico is second in the list but has id 5, and the page has to find him by that id. Kilo
        // comes first to expose a lookup by position.
        s.soldiers = {soldier(3, "Kilo"), soldier(5, "Rico", c.status)};
        s.soldiers[1].elite = c.elite;
        s.soldiers[1].jobs = 6;
        s.selected_soldier = 5;
        const PagePlan page = page_soldier(s);
        // In the mission case the end at 1000 against a clock of 900 leaves 100 minutes, shown as
        // 1h 40m.
        EXPECT_EQ(shown(page), c.rows);
        EXPECT_EQ(page.rows[0].description, "CMB 5 | STL 5 | DRV 5 | Cut 15% | 6 jobs done");
        // The actions are the same for each status, even where the row shows "-". Whether a call,
        // a send or a bail is possible is left to the operation, not decided by the page.
        EXPECT_EQ(page.actions, (std::vector<RowAction>{RowAction{},
                                                        {Kind::CallBackup, 5, true},
                                                        {Kind::SendHome, 5, true},
                                                        {Kind::PayBail, 5},
                                                        {Kind::CutLoose, 5}}));
    }
    // The quotation marks belong to the label: 10 characters and 2 quotes make 12, and 7 and 2
    // make 9.
    EXPECT_EQ(std::string("\"Come to me\"").size(), 12u);
    EXPECT_EQ(std::string("\"Go home\"").size(), 9u);
}

TEST(CrewPages, SoldierWhoLeftKeepsHisRowsActingOnHisId) {
    ModState s;
    s.soldiers = {soldier(3, "Kilo")};
    // An id that is not in the list, as when a soldier leaves while his page is open.
    s.selected_soldier = 5;
    PagePlan page = page_soldier(s);
    // The plan now has one row but five actions, so the two lists need not be the same length
    // here.
    EXPECT_EQ(shown(page), std::vector<std::string>{"Soldier has left the crew"});
    // Rows 1 to 4 of the page as it was still reach the operations, with the id: never
    // a roster index.
    EXPECT_EQ(page.actions, (std::vector<RowAction>{RowAction{},
                                                    {Kind::CallBackup, 5, true},
                                                    {Kind::SendHome, 5, true},
                                                    {Kind::PayBail, 5},
                                                    {Kind::CutLoose, 5}}));
    // With no id left to act on, the four soldier actions disappear as well and only the default
    // one remains.
    s.selected_soldier.reset();
    page = page_soldier(s);
    EXPECT_EQ(shown(page), std::vector<std::string>{"Soldier has left the crew"});
    EXPECT_EQ(page.actions, std::vector<RowAction>{RowAction{}}) << "nothing runs without a selection";
}

TEST(CrewPages, BackupAndOpsLog) {
    ModState s;
    s.max_backup = 2;
    s.hang_out = true;
    s.key_texts = {"O", "F3", "F4"};
    // One default follower, which counts as backup and gives 1 of 2.
    s.followers.resize(1);
    const PagePlan backup = page_backup(s);
    EXPECT_EQ(shown(backup),
              (std::vector<std::string>{"Call Backup (F3) = 1/2", "Send Backup Home (F4)", "Backup Stance = Hang Out"}));
    // These carry no id and no flag, unlike the call and send rows on a soldier's page, which name
    // one soldier and set the third field to true.
    EXPECT_EQ(backup.actions, (std::vector<RowAction>{{Kind::CallBackup}, {Kind::SendHome}, {Kind::FlipStance}}));
    s.hang_out = false;
    EXPECT_EQ(page_backup(s).rows[2].value, "Reinforcements");

    EXPECT_EQ(shown(page_ops_log(s)), std::vector<std::string>{"No messages yet."});
    // The numbers follow the order of the list from 1. Operations put new messages at the front,
    // so number 1 is the latest.
    s.ops_log = {"[MGR] Vera -> Recruiter", "[FENCE] Drugs -> Tyrone"};
    EXPECT_EQ(shown(page_ops_log(s)),
              (std::vector<std::string>{"1. [MGR] Vera -> Recruiter", "2. [FENCE] Drugs -> Tyrone"}));
}

} // namespace
