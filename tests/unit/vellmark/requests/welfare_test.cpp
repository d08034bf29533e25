// The party once a game day, the funeral of the oldest fallen veteran, the family fund
// switch, and the crew member near the boss who answers them, in the stand-in world.
#include "tests/unit/vellmark/requests/favours_world.h"
#include "vellmark/requests/morale.h"
#include "vellmark/requests/welfare.h"

namespace {

using namespace ormel;

// Each test writes money, morale and the clock straight into the shared state, calls one entry
// point with the cell, then reads the state and the texts shown to the player. Borrows are closed
// before an entry point is called, because a second borrow of the cell while one is out is fatal.
class Welfare : public FavoursWorld {
protected:
    // The soldier id is stored without a look at the roster, so a test can make a follower whose
    // soldier no longer exists.
    void follow(const standin::EntityRef& ped, u32 soldier) {
        Follower f;
        f.ped = handle(ped);
        f.soldier_id = soldier;
        cell().borrow()->followers.push_back(f);
    }
};

TEST_F(Welfare, APartyADayFromMinuteOne) {
    {
        auto s = cell().borrow();
        s->safe = 250000;
        // A state with no party held has 0 in last_party_min, so a party at minute 0 is recorded
        // as 1 to keep the two apart.
        s->game_minutes = 0;
        s->morale = 50;
    }
    ASSERT_TRUE(throw_crew_party(ctx(), cell()).is_ok());
    {
        auto s = cell().borrow();
        EXPECT_EQ(s->last_party_min, 1u) << "minute 0 records 1";
        EXPECT_EQ(s->safe, 150000u) << "a crew of 0 pays 100,000";
        EXPECT_EQ(s->morale, 80);
        EXPECT_EQ(s->ops_log.front(), "[PARTY] All night ($100,000)");
        // The last party counts from minute 1, so 1440 is only 1439 minutes later and is refused,
        // while 1441 completes the day.
        s->game_minutes = 1440;
    }
    // With no crew member to speak, the text is a subtitle. When somebody does speak, as in the
    // second party below, it comes as a notification.
    EXPECT_EQ(subtitles().back(), "All-night party for the whole crew: $100,000. Morale 80.") << "nobody near";
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    EXPECT_TRUE(throw_crew_party(ctx(), cell()).is_error());
    EXPECT_EQ(notifications().back(), "The crew is still sleeping off the last party. One a day.");
    EXPECT_EQ(cell().borrow()->safe, 150000u);

    cell().borrow()->game_minutes = 1441;
    add_soldier("Rico");
    add_soldier("Kilo");
    const Vec3 p = player_at();
    follow(crew_ped({p.x + 30, p.y, p.z}), 1); // out of range
    follow(crew_ped({p.x + 3, p.y, p.z}), 2);
    // The result is dropped so that the next call returns only what this party makes somebody say.
    said();
    ASSERT_TRUE(throw_crew_party(ctx(), cell()).is_ok());
    // Two soldiers make the price 110,000, so 150,000 falls to 40,000. Morale would be 80 + 30 =
    // 110 and stops at 100.
    EXPECT_EQ(cell().borrow()->safe, 40000u) << "100,000 and 5,000 a soldier";
    const std::vector<SpeechRequest> got = said();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].speaker, "Kilo");
    EXPECT_EQ(notifications().back(), "All-night party for the whole crew: $110,000. Morale 100.");
}

TEST_F(Welfare, APartyThatCannotBePaidChangesNothing) {
    // One dollar under the price of a party for an empty crew.
    cell().borrow()->safe = 99999;
    EXPECT_TRUE(throw_crew_party(ctx(), cell()).is_error());
    EXPECT_EQ(notifications().back(), "Need $100,000 (Safe $99,999 + wallet $0 = $99,999).");
    auto s = cell().borrow();
    EXPECT_EQ(s->last_party_min, 0u);
    EXPECT_EQ(s->morale, 60);
    EXPECT_EQ(s->safe, 99999u);
}

TEST_F(Welfare, FuneralsForTheOldestFallenFirst) {
    EXPECT_TRUE(hold_funeral(ctx(), cell(), 0).is_error());
    EXPECT_EQ(notifications().back(), "No fallen veteran waits for a funeral.");
    {
        auto s = cell().borrow();
        s->fallen = {"Dante", "Vera"};
        s->safe = 200000;
        s->morale = 50;
    }
    // An unknown tier returns ok, unlike an empty list or too little money, which are errors.
    EXPECT_TRUE(hold_funeral(ctx(), cell(), 3).is_ok());
    EXPECT_EQ(cell().borrow()->fallen.size(), 2u) << "no such tier: nothing";

    // The safe holds 200,000. The name may leave the list only once the service is paid for, or a
    // refused funeral would lose the veteran.
    EXPECT_TRUE(hold_funeral(ctx(), cell(), 2).is_error()) << "a procession costs 400,000";
    EXPECT_EQ(cell().borrow()->fallen.size(), 2u) << "the name stays on the list";

    // Dante is at the front and so the oldest. 200,000 - 150,000 leaves 50,000, and morale goes
    // from 50 to 65.
    ASSERT_TRUE(hold_funeral(ctx(), cell(), 1).is_ok());
    auto s = cell().borrow();
    EXPECT_EQ(s->fallen, std::vector<std::string>{"Vera"});
    EXPECT_EQ(s->safe, 50000u);
    EXPECT_EQ(s->morale, 65);
    EXPECT_EQ(s->ops_log.front(), "[FUNERAL] Church service for Dante ($150,000)");
    s.release();
    EXPECT_EQ(subtitles().back(), "Church service for Dante: $150,000. The crew saw you pay your respects. Morale 65.");
}

TEST_F(Welfare, TheFundLiftsMoraleToItsFloorAndStopsWithoutRefund) {
    {
        auto s = cell().borrow();
        s->safe = 10000;
        s->morale = 30;
        s->game_minutes = 500;
    }
    ASSERT_TRUE(toggle_family_fund(ctx(), cell()).is_ok());
    {
        auto s = cell().borrow();
        EXPECT_TRUE(s->fund_on);
        EXPECT_EQ(s->safe, 3750u) << "a quarter of 25,000 for a crew of 0";
        EXPECT_EQ(s->morale, 45);
        // The next bill is due a week on: 7 x 1440 = 10080 minutes after minute 500.
        EXPECT_EQ(s->fund_next_bill_min, 500u + 10080);
        EXPECT_EQ(s->ops_log.front(), "[FUND] On ($25,000 a month)");
    }
    EXPECT_EQ(notifications().back(),
              "Family fund on: $25,000 a month for your crew of 0 (healthcare, housing, a legal fund), billed weekly. "
              "Morale never falls under 45, the walk-off chance is halved and bail is half price.");
    ASSERT_TRUE(toggle_family_fund(ctx(), cell()).is_ok());
    {
        auto s = cell().borrow();
        EXPECT_FALSE(s->fund_on);
        EXPECT_EQ(s->morale, 45) << "off leaves morale as it is";
        EXPECT_EQ(s->safe, 3750u) << "nothing refunded";
        EXPECT_EQ(s->ops_log.front(), "[FUND] Off");
    }
    EXPECT_EQ(notifications().back(), "Family fund off. Morale can fall further, and bail is full price again.");
    add_soldier("Rico");
    add_soldier("Kilo");
    // 8,250 is a quarter of 33,000 a month, against 25,000 for an empty crew, and the safe still
    // holds 3,750.
    EXPECT_TRUE(toggle_family_fund(ctx(), cell()).is_error()) << "8,250 now";
    EXPECT_EQ(notifications().back(), "Need $8,250 (Safe $3,750 + wallet $0 = $3,750).");
    EXPECT_FALSE(cell().borrow()->fund_on);
    // One save for switching on and one for switching off. The refused call adds none.
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
}

TEST_F(Welfare, TheNearbyLineComesFromTheFirstFollowerInRange) {
    const std::string_view lines[] = {"a", "b", "c"};
    EXPECT_FALSE(crew_line_nearby(context(), now(), *cell().borrow(), lines)) << "no followers";
    const Vec3 p = player_at();
    const standin::EntityRef dead = crew_ped({p.x + 1, p.y, p.z});
    game().set_health(dead, 0, 200);
    follow(dead, 1);
    // This follower stands 24 away and the next one 2 away, yet this one speaks: list order
    // decides, not distance. The dead one before it is passed over.
    follow(crew_ped({p.x + 24, p.y, p.z}), 7); // a soldier gone from the roster
    follow(crew_ped({p.x + 2, p.y, p.z}), 2);
    said();
    EXPECT_TRUE(crew_line_nearby(context(), now(), *cell().borrow(), lines));
    const std::vector<SpeechRequest> got = said();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].speaker, "") << "the second follower, with no name";
    // Without a player there is no position to measure the range from, so nobody speaks.
    game().set_player(nullptr);
    EXPECT_FALSE(crew_line_nearby(context(), now(), *cell().borrow(), lines));
}

} // namespace
