// The crew's once-a-second upkeep and the managers in the stand-in world: morale drifting
// toward 55 per game day, the unanswered request expiring, the weekly family fund bill,
// the digest's report, the boss's side made companions, managers dispatching and
// recruiting, and their idle lines with a 90 s pause.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel/events/speech_request.h"
#include "ormel/speech/say.h"
#include "vellmark/core/draws.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/tick/tick_steps.h"

namespace {

using namespace ormel;

// Checks the crew's upkeep steps by setting the clocks and fields of the shared state, calling a
// step directly and reading back the state, the Ops Log and the collected notices. Two clocks are
// in play: morale, the fund bill and recruiting count game minutes, while request expiry, the
// digest and idle lines count milliseconds. The steps work on the caller's borrow and put messages
// for the player into Notices. The manager tests further down also read speech events from the
// context, and they depend on managers and soldiers drawing ids from one counter.
class CrewUpkeep : public CrewWorld {
protected:
    Notices notices;
};

TEST_F(CrewUpkeep, MoraleDriftsTowardTheMiddleOncePerGameDay) {
    struct Case {
        u8 morale;
        bool fund_on;
        u8 after;
    };
    // The drift is 3 a day and stops at 55 from either side, so 53 and 57 both land on it. Floors
    // apply after the drift: 5 + 3 = 8 is raised to 10, and with the fund on 40 + 3 = 43 is raised
    // to 45.
    const Case cases[] = {{50, false, 53}, {53, false, 55}, {54, false, 55}, {70, false, 67},
                          {57, false, 55}, {40, true, 45},  {5, false, 10},  {100, false, 97}};
    for (const Case& c : cases) {
        auto s = cell().borrow();
        s->morale = c.morale;
        s->fund_on = c.fund_on;
        s->game_minutes = 10000;
        // morale_day holds the game minute of the last drift and not a day number. From 8561 to
        // 10000 is 1439 minutes, one short of a day; the next minute makes it 1440.
        s->morale_day = 10000 - 1439;
        morale_drift_step(ctx(), *s);
        EXPECT_EQ(s->morale, c.morale) << "not a day yet";
        s->game_minutes = 10001;
        morale_drift_step(ctx(), *s);
        EXPECT_EQ(s->morale, c.after) << int(c.morale);
        EXPECT_EQ(s->morale_day, 10001u);
    }
    auto s = cell().borrow();
    // Zero marks a day that has not been started, so the step stores at least 1 even when the game
    // clock itself reads 0.
    s->morale_day = 0; // a fresh clock only starts the day
    s->game_minutes = 0;
    morale_drift_step(ctx(), *s);
    EXPECT_EQ(s->morale_day, 1u);
    // A stored minute ahead of the clock would hold the drift back until the clock caught up, so
    // the day starts again at the current minute.
    s->morale_day = 900; // a rewound clock too
    s->game_minutes = 20;
    morale_drift_step(ctx(), *s);
    EXPECT_EQ(s->morale_day, 20u);
}

TEST_F(CrewUpkeep, ARequestExpiresAfter600Seconds) {
    auto s = cell().borrow();
    s->morale = 46;
    s->fund_on = true;
    // The age limit is inclusive: 599,999 ms leaves the request open, 600,000 ms closes it.
    s->open_request = CrewRequest{std::nullopt, "Rico", now() - 599999, 7, 900, RequestKind::Surgery};
    request_expiry_step(ctx(), *s, notices);
    EXPECT_TRUE(s->open_request.has_value());
    s->open_request->created_ms = now() - 600000;
    request_expiry_step(ctx(), *s, notices);
    EXPECT_FALSE(s->open_request.has_value());
    // The fund is on, so the floor is 45: 46 - 3 = 43 is raised to it. The log and the notice
    // still show the penalty of 3, although morale fell by one.
    EXPECT_EQ(s->morale, 45); // -3, never below the floor
    EXPECT_EQ(s->ops_log.front(), "[REQUEST] No answer to Rico (their ma's surgery): morale 45 (-3)");
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notices.items[0].text, "You never answered Rico (their ma's surgery). Crew morale 45 (-3).");
}

TEST_F(CrewUpkeep, TheWeeklyFundBill) {
    for (int i = 0; i < 10; ++i)
        add_soldier(format("S{}", i));
    auto s = cell().borrow();
    s->fund_on = true;
    s->game_minutes = 50000;
    family_fund_step(ctx(), *s, notices); // the first bill is a week away
    // A week is 7 * 1440 = 10,080 game minutes, so 50,000 leads to 60,080. With no due minute
    // stored, the first call sets one and charges nothing.
    EXPECT_EQ(s->fund_next_bill_min, 60080u);
    EXPECT_TRUE(notices.empty());
    s->game_minutes = 60080;
    s->safe = 20000;
    family_fund_step(ctx(), *s, notices);
    EXPECT_EQ(s->safe, 20000u - 16250u);
    EXPECT_EQ(s->ops_log.front(), "[FUND] Weekly $16,250");
    EXPECT_EQ(notices.items.back().text, "Family fund: this week's $16,250 paid.");
    // The next bill is again 10,080 minutes on, and the 3,750 left in the Safe is too little for
    // it.
    EXPECT_EQ(s->fund_next_bill_min, 70160u);

    // Neither the Safe nor the wallet can pay: the fund stops, morale 15 becomes 10.
    s->game_minutes = 70160;
    s->morale = 15;
    family_fund_step(ctx(), *s, notices);
    EXPECT_FALSE(s->fund_on);
    // 15 - 10 = 5 is raised to 10. The floor is that of a crew without the fund, since with the
    // fund's floor the result would be 45.
    EXPECT_EQ(s->morale, 10);
    // No part payment is taken: the Safe keeps what it had when the bill could not be met.
    EXPECT_EQ(s->safe, 3750u);
    EXPECT_EQ(notices.items.back().text,
              "Couldn't pay the family fund this week ($16,250): it stopped. Crew morale 10 (-10).");
}

TEST_F(CrewUpkeep, TheDigestReportsItsPartsInOrder) {
    auto s = cell().borrow();
    s->notify = notify_mode::kDigest;
    // The counter that is zero has no part in the report text, and the recruits are counted from
    // new_recruit_names, not from these counters.
    s->digest = DigestCounters{3000, 1000, 2, 1, 0, 1};
    s->new_recruit_names = {"Rico", "Kilo"};
    s->digest_ms = now() - 179999;
    digest_step(ctx(), *s, notices);
    EXPECT_TRUE(notices.empty()); // its window is still open
    s->digest_ms = now() - 180000;
    digest_step(ctx(), *s, notices);
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(
        notices.items[0].text,
        "Ostrel report: 2 job(s) paid $3,000 to you ($1,000 in the Safe); 1 job(s) failed, 1 KIA; 2 new recruits.");
    // Reporting empties the counters and opens a new window of 180,000 ms from now, so the same
    // jobs are not told twice.
    EXPECT_EQ(s->digest, DigestCounters{});
    EXPECT_EQ(s->digest_ms, now());

    s->new_recruit_names = {"Dex"};
    s->notify = notify_mode::kQuiet; // switching away drops what was gathered
    digest_step(ctx(), *s, notices);
    EXPECT_TRUE(s->new_recruit_names.empty());
    EXPECT_EQ(notices.items.size(), 1u);
}

TEST_F(CrewUpkeep, TheBossesSideIsOneCompanionGroupOnce) {
    game().clear_calls();
    // The borrow is a temporary that ends with this statement, which leaves the cell free for the
    // borrows in the checks below.
    companion_groups_step(ctx(), *cell().borrow());
    const u32 g = game_build::kPlayerGroup;
    EXPECT_EQ(game().calls_named("set_group_relation").size(), 1u);
    // The step remembers the groups it has set. The second call finds the same list and makes no
    // game call.
    EXPECT_EQ(cell().borrow()->companion_groups, std::vector<u32>{g});
    EXPECT_EQ(game().relation(g, g), 0u);
    game().clear_calls();
    companion_groups_step(ctx(), *cell().borrow()); // the same list: nothing set again
    EXPECT_TRUE(game().calls_named("set_group_relation").empty());
}

TEST_F(CrewUpkeep, TheBossAndThePartnerAreCompanionsWithThePlayersGroup) {
    constexpr u32 kBossGroup = 0x0B055000, kPartnerGroup = 0x0BA27000;
    const u32 g = game_build::kPlayerGroup;
    game().know_group(kBossGroup);
    game().know_group(kPartnerGroup);
    game().set_ped_group(player(), kBossGroup);
    const standin::EntityRef partner = game().spawn(standin::Kind::Ped, {{110, 200, 10}});
    game().set_partner(&partner);
    game().set_ped_group(partner, kPartnerGroup);
    companion_groups_step(ctx(), *cell().borrow());
    // The stored order is the player's group, the boss's own, then the partner's. A plain vector
    // comparison makes that order part of the check.
    const std::vector<u32> groups{g, kBossGroup, kPartnerGroup};
    EXPECT_EQ(cell().borrow()->companion_groups, groups);
    for (u32 a : groups)
        for (u32 b : groups)
            EXPECT_EQ(game().relation(a, b), 0u) << std::hex << a << " " << b;
    // Relations have a direction and a group is also set toward itself, so three groups need 3 * 3
    // = 9 calls.
    EXPECT_EQ(game().calls_named("set_group_relation").size(), 9u);
}

class Managers : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        register_crew_speech_style(ctx(), 1);
    }
    // Who said what since the last call, oldest first.
    std::vector<std::pair<std::string, std::string>> said() {
        std::vector<std::pair<std::string, std::string>> out;
        auto c = context().borrow();
        // Events that do not decode to a speech request are passed over, and the clear afterwards
        // drops them too, so the next call starts from an empty queue.
        for (const LocalEvent& e : c->local_events)
            if (std::optional<std::vector<EventValue>> v = decode_event_payload(e.payload))
                if (std::optional<SpeechRequest> r = speech_request_of(*v))
                    out.push_back({r->speaker, r->text});
        c->local_events.clear();
        return out;
    }
    // The id comes from the counter that soldiers use as well. The order in which a test adds
    // people therefore fixes the ids it can expect later.
    Manager& add_manager(const std::string& name, u8 role) {
        auto s = cell().borrow();
        Manager m;
        m.name = name;
        m.id = s->next_id++;
        m.role = role;
        s->managers.push_back(m);
        return s->managers.back();
    }
    Notices notices;
};

TEST_F(Managers, TwoRaidManagersSplitTheFreeSoldiers) {
    add_manager("Vance", manager_role::kFirstJob);
    add_manager("Duval", manager_role::kFirstJob);
    for (int i = 1; i <= 6; ++i)
        add_soldier(format("S{}", i));
    auto s = cell().borrow();
    s->notify = notify_mode::kEverything;
    s->game_minutes = 500;
    managers_step(ctx(), *s, notices);
    ASSERT_EQ(s->active_ops.size(), 2u);
    // The managers hold ids 1 and 2, so the six soldiers are 3 to 8. The first manager fills a
    // crew of four, and the second gets the two who are left.
    EXPECT_EQ(s->active_ops[0].crew, (std::vector<u32>{3, 4, 5, 6}));
    EXPECT_EQ(s->active_ops[1].crew, (std::vector<u32>{7, 8}));
    EXPECT_EQ(s->active_ops[0].manager, 1u);
    EXPECT_EQ(notices.items.size(), 2u);
    // New entries go to the front of the Ops Log, so Vance, who dispatched first, is found at the
    // back.
    EXPECT_EQ(s->ops_log.back().rfind("[AUTO Vance] 4 crew -> Gang Base Raid @ ", 0), 0u);
    // Busy while its job runs.
    managers_step(ctx(), *s, notices);
    EXPECT_EQ(s->active_ops.size(), 2u);
}

TEST_F(Managers, TheRecruitersTimingAndCap) {
    add_manager("Mercer", manager_role::kRecruiter);
    auto s = cell().borrow();
    s->notify = notify_mode::kDigest;
    s->game_minutes = 1000;
    managers_step(ctx(), *s, notices); // it starts with a 240 minute wait
    // A wait of 0 means that the recruiter has not started. The step sets 1000 + 240 = 1240 and
    // recruits nobody yet.
    EXPECT_EQ(s->managers[0].next_free_min, 1240u);
    s->game_minutes = 1239;
    managers_step(ctx(), *s, notices);
    EXPECT_TRUE(s->soldiers.empty());
    s->game_minutes = 1240;
    managers_step(ctx(), *s, notices);
    ASSERT_EQ(s->soldiers.size(), 1u);
    // Recruiting happens on the due minute itself, and the next wait counts from there: 1240 + 240
    // = 1480.
    EXPECT_EQ(s->managers[0].next_free_min, 1480u);
    EXPECT_EQ(s->managers[0].jobs, 1u);
    EXPECT_EQ(s->new_recruit_names, std::vector<std::string>{s->soldiers[0].name}); // for the digest
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(s->soldiers[0].status.is(SoldierStatus::Kind::Available));

    // At the roster's cap it looks again 60 minutes later.
    while (s->soldiers.size() < soldier_cap_for_rep(s->rep))
        s->soldiers.push_back(s->soldiers[0]);
    // The full roster shortens the wait: 1480 + 60 = 1540, not another 240 minutes.
    s->game_minutes = 1480;
    managers_step(ctx(), *s, notices);
    EXPECT_EQ(s->managers[0].next_free_min, 1540u);

    // So does an id that cannot advance: no soldier gets the last id twice.
    s->soldiers.resize(1);
    // The roster was cut to one first, so the cap cannot be the reason for the refusal; the
    // exhausted id counter is.
    s->next_id = 0xFFFFFFFFu;
    s->game_minutes = 1540;
    managers_step(ctx(), *s, notices);
    EXPECT_EQ(s->soldiers.size(), 1u);
    EXPECT_EQ(s->managers[0].next_free_min, 1600u);
}

TEST_F(Managers, AManagerByTheBossReportsHisDispatchAndHisRecruitInPerson) {
    add_manager("Vance", manager_role::kFirstJob + 1); // Jewelry Heists
    add_manager("Mercer", manager_role::kRecruiter);
    add_manager("Duval", manager_role::kRecruiter); // 25 m away: he says nothing
    for (int i = 1; i <= 2; ++i)
        add_soldier(format("S{}", i));
    {
        auto s = cell().borrow();
        // Each entry ties a person's id to a ped. The ids 1, 2 and 3 are the managers in the order
        // they were added, standing 4, 15 and 25 m from the boss.
        s->spawned_soldiers.push_back({1, script_handle(new_ped({104, 200, 10})).value()});
        s->spawned_soldiers.push_back({2, script_handle(new_ped({100, 215, 10})).value()});
        s->spawned_soldiers.push_back({3, script_handle(new_ped({125, 200, 10})).value()});
        s->game_minutes = 1000;
        // Both recruiters are made due now; left at 0 they would just begin their first wait and
        // recruit nobody.
        s->managers[1].next_free_min = 1000;
        s->managers[2].next_free_min = 1000;
        managers_step(ctx(), *s, notices);
        ASSERT_EQ(s->active_ops.size(), 1u);
        // Two soldiers plus one recruit from each recruiter. Duval's distance silences him but
        // does not stop his work.
        ASSERT_EQ(s->soldiers.size(), 4u);
    }
    // Managers act in list order, so Mercer's recruit sits right behind the two soldiers and
    // Duval's comes after him.
    const std::string recruit = cell().borrow()->soldiers[2].name;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Vance", "Sending 2 of ours on a jewelry heist, boss."},
        {"Mercer", "Brought in someone new: " + recruit + "."},
    };
    EXPECT_EQ(said(), expected);
}

TEST_F(Managers, AManagerNearTheBossSpeaksThenStaysQuietFor90s) {
    // Without a role this manager neither dispatches nor recruits.
    add_manager("Vance", manager_role::kNone);
    const Ped p = new_ped({104, 200, 10}); // 4 m away
    {
        auto s = cell().borrow();
        s->spawned_soldiers.push_back({1, script_handle(p).value()});
        s->spawned_soldiers.push_back({99, script_handle(new_ped()).value()}); // not a manager: dropped
    }
    manager_lines_step(ctx(), *cell().borrow(), notices);
    EXPECT_EQ(cell().borrow()->spawned_soldiers.size(), 1u);
    EXPECT_EQ(cell().borrow()->talk.ambient_ms.size(), 1u);
    // The time of the last idle line is kept per speaker. An unchanged value later means that he
    // stayed quiet, a new one that he spoke.
    const u64 first = cell().borrow()->talk.ambient_ms[0].ms;
    advance(89999);
    manager_lines_step(ctx(), *cell().borrow(), notices);
    EXPECT_EQ(cell().borrow()->talk.ambient_ms[0].ms, first);
    // 89,999 + 1 = 90,000 ms, so the pause ends exactly at 90 s.
    advance(1);
    manager_lines_step(ctx(), *cell().borrow(), notices);
    EXPECT_EQ(cell().borrow()->talk.ambient_ms[0].ms, now());
}

} // namespace
