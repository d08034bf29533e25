// The roster's operations: bail from the wallet (halved with the family fund, above what
// one take gives in parts, all or nothing), cutting loose only from its states, each
// saving and showing its own outcome, the manager order cycle and the copies of a job's
// crew.
#include "tests/unit/vellmark/crew_world.h"
#include "vellmark/crew/roster.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::ScreenText;

Soldier soldier(u32 id, SoldierStatus status, const char* name = "Rico-12") {
    Soldier s;
    s.id = id;
    s.name = name;
    s.status = status;
    return s;
}

// The roster's operations borrow the state, save and show their outcome themselves.
class Roster : public CrewWorld {
protected:
    // The base must run first, since it creates the state that cell() returns. The save counter is
    // then set back, so saves made by an earlier test do not count in this one.
    void SetUp() override {
        CrewWorld::SetUp();
        testing_only::reset_mod_state_saves();
    }
    // What the operation showed: every screen text after the first `from`.
    std::vector<ScreenText> shown_since(usize from) {
        const std::vector<ScreenText>& all = game().screen_texts();
        return std::vector<ScreenText>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    static ScreenText notification(std::string text) { return {ScreenText::Kind::Notification, std::move(text)}; }
};

// One take gives at most 10000, so 25000 needs at least three. With takes_left at 1 the first
// succeeds and the second is refused, and the wallet must be back at 30000: what was already taken
// is returned. With the fund on, a bail of 4000 costs 2000, and the text names the halved sum.
TEST_F(Roster, BailTable) {
    const struct {
        const char* name;
        u32 bail_cost;
        bool fund;
        i32 wallet;
        i64 takes_left; // -1: the wallet never refuses
        bool paid;
        const char* text;
        i32 wallet_after;
    } cases[] = {
        {"fund halves", 4000, true, 2000, -1, true, "Paid $2000 bail. Knox-40 is back on the street.", 0},
        {"exactly the bail", 4000, false, 4000, -1, true, "Paid $4000 bail. Knox-40 is back on the street.", 0},
        {"short", 4000, false, 3999, -1, false, "Need $4000 cash to bail out Knox-40 (you have $3999).", 3999},
        {"above one take", 25000, false, 30000, -1, true, "Paid $25000 bail. Knox-40 is back on the street.", 5000},
        {"refused in the middle", 25000, false, 30000, 1, false, "Could not take the bail money from your wallet.",
         30000},
        {"refused at once", 700, false, 900, 0, false, "Could not take the bail money from your wallet.", 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The borrow ends with this block, before pay_bail borrows the same cell.
            auto s = cell().borrow();
            *s = ModState{};
            s->fund_on = c.fund;
            // The jailed soldier has id 7 but index 1, so using the id as an index would fail.
            s->soldiers = {soldier(3, SoldierStatus::available()),
                           soldier(7, SoldierStatus::imprisoned(c.bail_cost), "Knox-40")};
        }
        game().set_item_count(player(), kCash, c.wallet);
        game().set_takes_left(c.takes_left);
        const usize shown = game().screen_texts().size();
        const u64 saves = testing_only::mod_state_saves();
        // Being short of cash is also an ok result: the player is told why, and an error is kept
        // for cases such as not being in the game.
        ASSERT_TRUE(pay_bail(ctx(), cell(), 7).is_ok());
        // One text, a subtitle for 4000 ms when paid, else a notification.
        EXPECT_EQ(shown_since(shown),
                  (std::vector<ScreenText>{c.paid ? ScreenText{ScreenText::Kind::Subtitle, c.text, 4000}
                                                  : notification(c.text)}));
        // Only a paid bail changes the state, so only that one saves, and exactly once however
        // many takes it needed.
        EXPECT_EQ(testing_only::mod_state_saves(), saves + (c.paid ? 1 : 0));
        EXPECT_EQ(game().item_count(player(), kCash), c.wallet_after);
        auto s = cell().borrow();
        EXPECT_EQ(s->soldiers[1].status, c.paid ? SoldierStatus::available() : SoldierStatus::imprisoned(c.bail_cost));
        EXPECT_EQ(s->ops_log.size(), c.paid ? 1u : 0u);
        if (c.paid) {
            // rfind with position 0 finds a match only at the start, so this tests the prefix and
            // leaves the amount open.
            EXPECT_EQ(s->ops_log.front().rfind("[BAIL] Bailed out Knox-40 for $", 0), 0u);
        }
        for (const auto& call : game().calls_named("take_inventory_item"))
            EXPECT_LE(call.args.at(3), 10000u);
        // Drops the recorded calls so that the next row looks only at its own takes.
        game().clear_calls();
    }
}

// Three ways to do nothing, told apart by their outcome: a soldier who is not jailed gives a
// notification, an unknown id gives silence, and no player gives the NotInGame error. In none of
// them may money leave the wallet or a save happen.
TEST_F(Roster, BailNotJailedNoSoldierAndNoBoss) {
    cell().borrow()->soldiers = {soldier(3, SoldierStatus::on_mission(90))};
    game().set_item_count(player(), kCash, 9000);
    usize shown = game().screen_texts().size();
    ASSERT_TRUE(pay_bail(ctx(), cell(), 3).is_ok());
    EXPECT_EQ(shown_since(shown), std::vector<ScreenText>{notification("Rico-12 is not in jail.")});
    shown = game().screen_texts().size();
    ASSERT_TRUE(pay_bail(ctx(), cell(), 4).is_ok()); // nobody with the id: nothing at all
    EXPECT_TRUE(shown_since(shown).empty());
    game().set_player(nullptr);
    EXPECT_EQ(pay_bail(ctx(), cell(), 3).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(game().item_count(player(), kCash), 9000);
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
}

// A jailed soldier can go without the bail being paid. One on a job or on the street cannot, and a
// refusal must neither save nor change the roster.
TEST_F(Roster, CutLooseOnlyFromAvailableOrJail) {
    const struct {
        SoldierStatus status;
        bool removed;
        const char* text;
    } cases[] = {
        {SoldierStatus::available(), true, "Rico-12 is no longer in your crew."},
        {SoldierStatus::imprisoned(2000), true, "Rico-12 is no longer in your crew."},
        {SoldierStatus::on_mission(40), false, "They are out on a job. Wait until they return."},
        {SoldierStatus::street_backup(), false, "Send them home first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            auto s = cell().borrow();
            *s = ModState{};
            // The soldier to cut stands between two others, so a removal that swaps in the last
            // one or takes the wrong index can be noticed.
            s->soldiers = {soldier(1, SoldierStatus::available(), "A"), soldier(2, c.status),
                           soldier(3, SoldierStatus::available(), "B")};
            s->selected_soldier = 2;
        }
        const usize shown = game().screen_texts().size();
        const u64 saves = testing_only::mod_state_saves();
        ASSERT_TRUE(cut_soldier_loose(ctx(), cell(), 2).is_ok());
        EXPECT_EQ(shown_since(shown), std::vector<ScreenText>{notification(c.text)});
        EXPECT_EQ(testing_only::mod_state_saves(), saves + (c.removed ? 1 : 0));
        auto s = cell().borrow();
        EXPECT_EQ(s->soldiers.size(), c.removed ? 2u : 3u);
        // The selection holds an id, not an index. It must be cleared when that soldier leaves, or
        // it would point to nobody; after a refusal it stays.
        EXPECT_EQ(s->selected_soldier, c.removed ? std::nullopt : std::optional<u32>(2));
        if (c.removed) {
            EXPECT_EQ(s->soldiers[1].name, "B"); // the others keep their order
            EXPECT_EQ(s->ops_log.front(), "[ROSTER] Cut Rico-12 loose");
        }
    }
    cell().borrow()->soldiers = {soldier(1, SoldierStatus::available())};
    const usize shown = game().screen_texts().size();
    ASSERT_TRUE(cut_soldier_loose(ctx(), cell(), 9).is_ok());
    EXPECT_TRUE(shown_since(shown).empty());
    EXPECT_EQ(cell().borrow()->soldiers.size(), 1u);
}

Manager manager(u8 role) {
    Manager m;
    m.role = role;
    return m;
}

// The next role is the current one plus 1, skipping what has no free slot. Roles 1 to 4 share the
// job slots and 5 uses the recruiter slots. The manager's own job does not count: with one other
// in a job and 2 slots, role 2 can go on to 3. Two managers may hold the same job, as the last row
// shows.
TEST(ManagerRole, Cycle) {
    const struct {
        std::vector<u8> others;
        u8 role;
        u32 job_slots, recruiter_slots;
        u8 next;
    } cases[] = {
        {{1, 3}, 0, 2, 1, 5}, // job slots full: on to Recruiter
        {{1, 3}, 0, 2, 0, 0}, // and no recruiter slot: stays 0
        {{1}, 2, 2, 0, 3},    // fewer than 2 others run jobs
        {{}, 4, 1, 1, 5},
        {{5}, 4, 1, 1, 0}, // the recruiter slot is taken
        {{}, 5, 6, 2, 0},  // Recruiter wraps to idle
        {{}, 9, 1, 0, 1},  // an unknown role counts as 0
        {{1, 2, 3, 4, 5}, 0, 6, 2, 1},
    };
    for (const auto& c : cases) {
        std::vector<Manager> ms;
        for (u8 r : c.others)
            ms.push_back(manager(r));
        // The manager being changed goes in last, which is why the call passes size() - 1 as its
        // index.
        ms.push_back(manager(c.role));
        EXPECT_EQ(next_manager_role(ms, ms.size() - 1, c.job_slots, c.recruiter_slots), c.next) << int(c.role);
    }
}

// The order comes from the roster, not from the ids asked for: 9, 4, 5 gives 5, 9, 4. An id that
// nobody has, 77, is skipped without an error, and no ids give an empty list.
TEST(CrewCopies, InRosterOrder) {
    const std::vector<Soldier> roster = {soldier(5, {}), soldier(2, {}), soldier(9, {}), soldier(4, {})};
    const std::vector<u32> ids = {9, 4, 5, 77};
    std::vector<u32> got;
    for (const Soldier& s : collect_crew_by_ids(roster, ids))
        got.push_back(s.id);
    EXPECT_EQ(got, (std::vector<u32>{5, 9, 4}));
    EXPECT_TRUE(collect_crew_by_ids(roster, {}).empty());
}

} // namespace
