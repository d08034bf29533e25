// The Crew menu in the stand-in game: what opens, the rebuild every 500 ms and after each
// action, the log lines, the events it ignores, and the rows' actions reaching the crew's
// operations.
#include <algorithm>

#include "tests/unit/vellmark/menus/page_text.h"
#include "tests/unit/vellmark/requests/favours_world.h"
#include "vellmark/menus/crew_menu.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using St = SoldierStatus;

class CrewMenuWorld : public FavoursWorld {
protected:
    void SetUp() override {
        FavoursWorld::SetUp();
        // The menu is built on shared(), so the base world has to be set up first.
        menu_.emplace(shared());
    }
    void TearDown() override {
        // Destroyed before the base is torn down, in the reverse order of SetUp.
        menu_.reset();
        FavoursWorld::TearDown();
    }

    // A failed ASSERT here leaves only open(), not the calling test. On success the whole stack is
    // replaced by the opened page, so a second call in a test acts as a reopening.
    void open() {
        Result<MenuPage> page = menu_->open(ctx());
        ASSERT_TRUE(page.is_ok());
        stack_ = {page.release_value()};
    }
    // The page id is given separately from the stack, so a test can name a page that is not on top
    // or does not exist.
    Status event(MenuEvent::Kind kind, u32 page, usize row) {
        MenuEvent e;
        e.kind = kind;
        e.page_id = page;
        e.item = row;
        return menu_->on_event(ctx(), stack_, e);
    }
    // A Select on a row of the page on top.
    Status select(usize row) { return event(MenuEvent::Kind::Select, top().page_id, row); }
    // The clock moves before the frame runs, so the frame sees the later time. Waits add up: 499
    // and then 1 make 500 ms.
    void frame_after(u64 ms) {
        advance(ms);
        menu_->on_frame(ctx(), stack_);
    }
    MenuPage& top() { return stack_.back(); }
    // Reads the page as it was last built, not the state behind it. A row past the end makes at()
    // throw.
    std::string row_text(usize row) {
        const MenuItem& r = top().items.at(row);
        return r.value.empty() ? r.label : r.label + " = " + r.value;
    }
    // Counts by prefix, so the length of the text decides what is included: "vellmark: menu" takes
    // in openings, descriptions and selects, while "vellmark: menu page " takes in the
    // descriptions alone.
    usize logged(std::string_view start) {
        const std::vector<std::string> lines = log_messages(host());
        return static_cast<usize>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
    }

    std::optional<CrewMenu> menu_;
    std::vector<MenuPage> stack_;
};

TEST_F(CrewMenuWorld, OpensOnRootWithTheWaypointAndLogsIt) {
    {
        // The borrow ends with this block, before the menu works on the same state.
        auto s = cell().borrow();
        s->rep = 100;
        s->soldiers = {soldier(1, "Rico"), soldier(2, "Kilo")};
    }
    game().set_waypoint_raw(640, -220, 1, 1);
    open();
    EXPECT_EQ(top().page_id, menu_page::kRoot);
    EXPECT_EQ(top().title, "Rep 100 | Crew 2/10");
    EXPECT_EQ(top().items.size(), 10u);
    EXPECT_EQ(cell().borrow()->waypoint, (MapPoint{640, -220}));
    EXPECT_EQ(logged("vellmark: menu opened: Rep 100 | Crew 2/10 [Ostrel Safe | Dispatch Squad Mission | Garage | "
                     "Operations Managers | Crew | Backup | Orders | Investments | Settings | Debug]"),
              1u);
    EXPECT_EQ(logged("vellmark: menu page "), 0u) << "the page is described at its first rebuild";
}

TEST_F(CrewMenuWorld, WhileTheManagersCruiseTheBriefingOpensAlone) {
    // The meeting has to be in place before open(), because the opening picks the page.
    cell().borrow()->meeting = Meeting{};
    cell().borrow()->meeting->state = MeetingState::Cruising;
    open();
    ASSERT_EQ(stack_.size(), 1u);
    EXPECT_EQ(top().page_id, menu_page::kManagerBriefing);
    EXPECT_EQ(top().title, "Manager Briefing");
    EXPECT_EQ(logged("vellmark: menu opened"), 0u);
}

TEST_F(CrewMenuWorld, TheTopPageIsRebuiltEvery500Ms) {
    open();
    // Changed after the page was built with an empty Safe, so row 0 tells a stale page (Empty at
    // 499 ms) from a rebuilt one ($5,000 at 500 ms).
    cell().borrow()->safe = 5000;
    frame_after(499);
    EXPECT_EQ(row_text(0), "Ostrel Safe = Empty");
    frame_after(1);
    EXPECT_EQ(row_text(0), "Ostrel Safe = $5,000");
    EXPECT_EQ(logged("vellmark: menu page 0 Rep 0 | Crew 0/6: [Ostrel Safe ($5,000) | Dispatch Squad Mission (0 out) "
                     "| Garage (0/11 owned) | Operations Managers (0/0 (0 running)) | Crew (0/6) | Backup (0/3) | "
                     "Orders (Balanced) | Investments (0/9 tiers) | Settings | Debug (Rep 0)]"),
              1u);

    // The next one 500 ms after that one; the title follows the Rep; the page is described
    // once.
    cell().borrow()->rep = 250;
    frame_after(499);
    EXPECT_EQ(top().title, "Rep 0 | Crew 0/6");
    frame_after(1);
    EXPECT_EQ(top().title, "Rep 250 | Crew 0/16");
    // Title and values have changed, yet the count stays at 1: new content on the same page brings
    // no new description.
    EXPECT_EQ(logged("vellmark: menu page "), 1u);

    // Opening again starts the wait again and logs the opening, but not the same page twice.
    advance(300);
    open();
    EXPECT_EQ(logged("vellmark: menu opened: "), 2u);
    frame_after(499);
    EXPECT_EQ(logged("vellmark: menu page "), 1u);
    frame_after(1);
    EXPECT_EQ(logged("vellmark: menu page "), 1u);
}

TEST_F(CrewMenuWorld, EachPageIsDescribedOncePerChange) {
    open();
    // This rebuild describes page 0 for the first time, which is one of the two lines counted at
    // the end.
    frame_after(500);
    ASSERT_TRUE(select(4).is_ok()); // Crew
    EXPECT_EQ(logged("vellmark: menu: page 0 row 4 Crew"), 1u);
    ASSERT_EQ(stack_.size(), 2u);
    EXPECT_EQ(top().title, "Crew");
    // The push itself logs no description. The two rebuilds that follow give one line between
    // them.
    EXPECT_EQ(logged("vellmark: menu page 13 "), 0u);
    frame_after(500);
    frame_after(500);
    EXPECT_EQ(logged("vellmark: menu page 13 Crew: [Crew Requests (Morale 60) | Roster & Bailouts (0/6) | Scan & "
                     "Recruit (0 found) | Crew Group Chat (Ops Log) (0 msgs)]"),
              1u);
    stack_.pop_back(); // Back
    frame_after(500);
    frame_after(500);
    // Page 0 is described again because page 13 was described in between. The order 0, 13, 0 gives
    // two lines for page 0 and one for page 13.
    EXPECT_EQ(logged("vellmark: menu page 0 "), 2u);
    EXPECT_EQ(logged("vellmark: menu page 13 "), 1u);
}

TEST_F(CrewMenuWorld, OtherEventsAreIgnored) {
    open();
    // With 700 in the Safe, a rebuild would change row 0 from Empty, and running the row would
    // empty the Safe, so either would be noticed.
    cell().borrow()->safe = 700;
    for (MenuEvent::Kind kind : {MenuEvent::Kind::Toggle, MenuEvent::Kind::Adjust, MenuEvent::Kind::Search,
                                 MenuEvent::Kind::Moved, MenuEvent::Kind::Back, MenuEvent::Kind::Closed})
        EXPECT_TRUE(event(kind, menu_page::kRoot, 0).is_ok());
    EXPECT_EQ(row_text(0), "Ostrel Safe = Empty") << "nothing rebuilt";
    EXPECT_EQ(logged("vellmark: menu"), 1u) << "only the opening";
    EXPECT_EQ(cell().borrow()->safe, 700u) << "the Safe row was not run";
}

TEST_F(CrewMenuWorld, UnknownPagesAndRowsOnlyRebuild) {
    open();
    cell().borrow()->safe = 700;
    // One past the last page id, so no action matches. The logged line takes its id, 21, from the
    // event but its label from the row of the page on top.
    EXPECT_TRUE(event(MenuEvent::Kind::Select, menu_page::kLast + 1, 0).is_ok());
    EXPECT_EQ(row_text(0), "Ostrel Safe = $700");
    EXPECT_EQ(logged("vellmark: menu: page 21 row 0 Ostrel Safe"), 1u);
    // A fresh amount, so the text after the next two selects proves a rebuild, and the 800 still
    // in the Safe proves that the collecting row did not run.
    cell().borrow()->safe = 800;
    // The root's ten rows are 0 to 9, so 10 is the first index past them.
    EXPECT_TRUE(select(10).is_ok());
    EXPECT_TRUE(select(5000).is_ok());
    EXPECT_EQ(logged("vellmark: menu: page 0 row 5000 "), 1u) << "no label past the rows";
    EXPECT_EQ(row_text(0), "Ostrel Safe = $800");
    EXPECT_EQ(stack_.size(), 1u);
    EXPECT_EQ(cell().borrow()->safe, 800u);
}

TEST_F(CrewMenuWorld, AFeaturesErrorIsPassedUpAndNothingRebuilt) {
    open();
    ASSERT_TRUE(select(4).is_ok()); // Crew
    ASSERT_TRUE(select(0).is_ok()); // Crew Requests
    EXPECT_EQ(top().title, "Crew Requests");
    EXPECT_EQ(row_text(3), "All-night party = $100,000");
    // Changed behind the open page so that old and new text differ. After the refusal row 0 still
    // reads 60; after the payment it reads 50, the 20 set here plus 30.
    cell().borrow()->morale = 20;
    EXPECT_TRUE(select(3).is_error()) << "the Safe and the wallet are empty";
    EXPECT_EQ(notifications().back(), "Need $100,000 (Safe $0 + wallet $0 = $0).");
    EXPECT_EQ(row_text(0), "Crew morale 60/100 = Steady") << "the page as it was";
    // Paid, it rebuilds.
    cell().borrow()->safe = 100000;
    EXPECT_TRUE(select(3).is_ok());
    EXPECT_EQ(row_text(0), "Crew morale 50/100 = Steady");
    EXPECT_EQ(cell().borrow()->safe, 0u);
}

TEST_F(CrewMenuWorld, PushesKeepTheirTitlesAndRefreshWhatTheirRowsRead) {
    open();
    // Set only after the root was opened, so "Waypoint" on the pushed page has to come from a read
    // made at the push.
    game().set_waypoint_raw(100, 1700, 1, 1);
    cell().borrow()->player_pos = MapPoint{100, 200};
    ASSERT_TRUE(select(1).is_ok()); // Dispatch Squad Mission
    EXPECT_EQ(top().title, "Dispatch");
    EXPECT_EQ(row_text(1), "Target Location = Waypoint") << "the waypoint read as the page was pushed";
    EXPECT_EQ(stack_[0].title, "Rep 0 | Crew 0/6") << "the page below is not rebuilt";
    ASSERT_TRUE(select(6).is_ok()); // High-Risk Ops: not built yet
    EXPECT_EQ(top().title, "High-Risk Ops");
    EXPECT_EQ(top().page_id, menu_page::kHighRiskOps);
    EXPECT_EQ(top().items.size(), 1u);
    // The only row here pushes nothing: the stack stays at root, Dispatch and this page.
    EXPECT_TRUE(select(0).is_ok());
    EXPECT_EQ(stack_.size(), 3u);

    // The pages of parts still to come each open their one row.
    stack_.resize(1);
    for (usize row : {2, 7}) {
        ASSERT_TRUE(select(row).is_ok());
        EXPECT_EQ(top().items.size(), 1u) << row;
        EXPECT_EQ(top().title, menu_page_title(ModState{}, top().page_id));
        // Drops the pushed page so that the next row number again refers to the root.
        stack_.resize(1);
    }
}

TEST_F(CrewMenuWorld, PlanChoicesCycleInMemory) {
    open();
    ASSERT_TRUE(select(1).is_ok()); // Dispatch
    struct Step {
        usize row;
        std::string shown;
    };
    // Values at or near the end of their cycles. Mission 3 and target 5 wrap on their first
    // select, while size 9 goes to 10 and wraps to 1 on the second.
    cell().borrow()->squad_size = 9;
    cell().borrow()->dispatch_kind = 3;
    cell().borrow()->dispatch_target = 5;
    const Step steps[] = {
        {0, "Mission Type = Gang Base Raid"},
        {0, "Mission Type = Jewelry Heist"},
        {1, "Target Location = No waypoint"},
        {1, "Target Location = Vice Beach"},
        {2, "Squad Size (1-10) = 10 (Avail: 0)"},
        {2, "Squad Size (1-10) = 1 (Avail: 0)"},
        {2, "Squad Size (1-10) = 2 (Avail: 0)"},
        {3, "Lead It Yourself = Yes"},
        {3, "Lead It Yourself = No"},
    };
    // The steps build on each other: each select starts from the value the previous one on that
    // row left behind.
    for (const Step& step : steps) {
        ASSERT_TRUE(select(step.row).is_ok());
        EXPECT_EQ(row_text(step.row), step.shown);
    }
    // A size of 0 lies outside the 1 to 10 range, and a select brings it to 1.
    cell().borrow()->squad_size = 0;
    ASSERT_TRUE(select(2).is_ok());
    EXPECT_EQ(cell().borrow()->squad_size, 1u);
    EXPECT_EQ(testing_only::mod_state_saves(), 0u) << "the plan is never saved";
}

TEST_F(CrewMenuWorld, StandingOrdersAndManagersOrdersAreSaved) {
    {
        auto s = cell().borrow();
        s->rep = 250; // one job slot, one recruiter
        s->game_minutes = 700;
        // The two entries differ in their fifth value: Moss's 1 means he already holds the single
        // job slot, so Vera's cycle passes over running a job and goes from Idle to Recruiter and
        // back.
        s->managers = {Manager{"Vera", 0, 4, 0, 0, 12}, Manager{"Moss", 0, 5, 0, 1, 12}};
        s->fences = {4, 1, 1, 2};
    }
    open();
    ASSERT_TRUE(select(3).is_ok()); // Operations Managers
    ASSERT_TRUE(select(2).is_ok()); // Vera: the job slot is Moss's, so she recruits
    EXPECT_EQ(row_text(2), "Vera = Recruiter");
    {
        auto s = cell().borrow();
        // The new role sets her next free minute 240 past the clock: 700 + 240 = 940.
        EXPECT_EQ(s->managers[0].next_free_min, 940u);
        EXPECT_EQ(s->ops_log.front(), "[MGR] Vera -> Recruiter");
    }
    ASSERT_TRUE(select(2).is_ok());
    EXPECT_EQ(row_text(2), "Vera = Idle");
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);

    stack_.resize(1);
    ASSERT_TRUE(select(6).is_ok()); // Orders
    for (std::string_view name : {"High Lethality", "Low / Non-Lethal", "Balanced"}) {
        ASSERT_TRUE(select(0).is_ok());
        EXPECT_EQ(top().items[0].value, name);
    }
    // Two saves from Vera's changes and three from the lethality steps. Opening the pages adds
    // none.
    EXPECT_EQ(testing_only::mod_state_saves(), 5u);
    ASSERT_TRUE(select(1).is_ok()); // Fences
    ASSERT_TRUE(select(0).is_ok());
    EXPECT_EQ(row_text(0), "Drugs (Gang Raids) = Street Fence (80%, safer)") << "Yasmani steps round to 0";
    ASSERT_TRUE(select(3).is_ok());
    EXPECT_EQ(row_text(3), "Ransom (VIP Ransom) = Fast & Safe drop (80%, safer)") << "Ransom's cycle is 0 to 2";
    cell().borrow()->fences[3] = 4; // outside Ransom's cycle
    ASSERT_TRUE(select(3).is_ok());
    // The stored 4 restarts the cycle at 0 instead of stepping on to 5.
    EXPECT_EQ(cell().borrow()->fences[3], 0);
    ASSERT_TRUE(select(1).is_ok());
    EXPECT_EQ(cell().borrow()->ops_log.front(), "[FENCE] Jewelry -> High-End Collector");
    // Four fence selects on top of the earlier five saves, one save for each.
    EXPECT_EQ(testing_only::mod_state_saves(), 9u);
}

TEST_F(CrewMenuWorld, BackupRowsAndTheStance) {
    {
        auto s = cell().borrow();
        // A time still ahead, so the 0 read after the flip shows that changing the stance cleared
        // it and that it had not merely run out.
        s->fight_back_until = now() + 9000;
    }
    open();
    ASSERT_TRUE(select(5).is_ok()); // Backup
    ASSERT_TRUE(select(2).is_ok());
    EXPECT_EQ(row_text(2), "Backup Stance = Hang Out");
    EXPECT_EQ(cell().borrow()->fight_back_until, 0u);
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
    ASSERT_TRUE(select(1).is_ok());
    EXPECT_EQ(notifications().back(), "Sent 0 soldier(s) home.");
    // With the feed off the notice fails, and the select returns that failure although the same
    // row succeeded just before.
    game().set_feed(false);
    EXPECT_TRUE(select(1).is_error()) << "the notice could not be shown";
}

TEST_F(CrewMenuWorld, SoldiersPageActsOnTheSelectedId) {
    {
        auto s = cell().borrow();
        s->soldiers = {soldier(1, "Rico"), soldier(2, "Kilo", St::imprisoned(300))};
    }
    open();
    ASSERT_TRUE(select(4).is_ok()); // Crew
    ASSERT_TRUE(select(1).is_ok()); // Roster & Bailouts
    EXPECT_EQ(top().title, "Crew Roster");
    ASSERT_TRUE(select(0).is_ok()); // Rico
    EXPECT_EQ(cell().borrow()->selected_soldier, 1u);
    EXPECT_EQ(top().title, "Soldier");
    EXPECT_EQ(row_text(0), "Rico = Available");
    ASSERT_TRUE(select(0).is_ok()) << "the first row only rebuilds";
    ASSERT_TRUE(select(3).is_ok()); // Pay bail: refused by the operation
    // A refusal by the operation reaches the player as a notice while the select itself returns
    // ok, unlike the unpaid party, which returns an error.
    EXPECT_EQ(notifications().back(), "Rico is not in jail.");
    ASSERT_TRUE(select(2).is_ok());
    EXPECT_EQ(notifications().back(), "They are not with you.");

    // Rico leaves the crew while his page is open: the rows still reach the operations
    // with his id, which is no longer in the roster.
    {
        auto s = cell().borrow();
        // Erasing Rico moves Kilo to index 0, so an action that used a roster position would now
        // hit the wrong soldier.
        s->soldiers.erase(s->soldiers.begin());
    }
    const usize shown_before = notifications().size();
    ASSERT_TRUE(select(3).is_ok());
    // The select before this one rebuilt the page down to a single row, yet row 4 still maps to an
    // action carrying Rico's id.
    ASSERT_TRUE(select(4).is_ok());
    EXPECT_EQ(notifications().size(), shown_before) << "a missing id changes nothing";
    EXPECT_EQ(row_text(0), "Soldier has left the crew");
    EXPECT_EQ(cell().borrow()->soldiers.size(), 1u);

    // Kilo's bail, paid from the wallet.
    game().set_item_count(player(), kCash, 1000);
    cell().borrow()->selected_soldier = 2;
    ASSERT_TRUE(select(3).is_ok());
    EXPECT_TRUE(cell().borrow()->soldiers[0].status.is(St::Kind::Available));
    // The bail of 300 comes out of the 1000 in cash.
    EXPECT_EQ(game().item_count(player(), kCash), 700);
    ASSERT_TRUE(select(4).is_ok());
    EXPECT_EQ(notifications().back(), "Kilo is no longer in your crew.");
    EXPECT_TRUE(cell().borrow()->soldiers.empty());
    // Cutting loose the selected soldier also clears the selection, so no id of a removed soldier
    // is kept.
    EXPECT_FALSE(cell().borrow()->selected_soldier.has_value());
}

TEST_F(CrewMenuWorld, DispatchNowSendsTheSquad) {
    {
        auto s = cell().borrow();
        s->soldiers = {soldier(1, "Rico"), soldier(2, "Kilo")};
        s->dispatch_kind = 1;
        s->dispatch_target = 3; // Starfish Island Estates
    }
    open();
    ASSERT_TRUE(select(1).is_ok());
    ASSERT_TRUE(select(5).is_ok());
    EXPECT_EQ(cell().borrow()->active_ops.size(), 1u);
    // rfind with position 0 matches only at the start, which leaves the rest of the subtitle open.
    EXPECT_EQ(subtitles().back().rfind("Ostrel: 2 soldier(s) off to Jewelry Heist @ Starfish Island Estates", 0), 0u);
    EXPECT_EQ(row_text(2), "Squad Size (1-10) = 2 (Avail: 0)") << "rebuilt after the dispatch";
    stack_.pop_back();
    // The root was built before the dispatch and is not touched by it, so the op count appears
    // only with the next timed rebuild.
    frame_after(500);
    EXPECT_EQ(row_text(1), "Dispatch Squad Mission = 1 out");
}

} // namespace
