// Backup and followers in the stand-in world: calling backup (the limit, who comes,
// where they appear, the wait for their models), the follower a ped becomes, sending
// followers home, the pruning of the dead and the gone, and the crew kept on the boss's
// side.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel/game/entities/entity_reads.h"
#include "vellmark/core/draws.h"
#include "vellmark/followers/backup.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/followers.h"

namespace {

using namespace ormel;
using standin::Kind;

class Backup : public CrewWorld {};

// The first call names soldier 1 and the second names nobody, so it takes whoever is still
// Available. The second pair has to carry on at offsets 1 and 2; starting over at 0 would put a
// newcomer on top of Rico.
TEST_F(Backup, SoldiersComeAtTheOffsetsAfterThoseAlreadyWithTheBoss) {
    add_soldier("Rico");
    add_soldier("Kilo", kPedModel, 9);
    add_soldier("Dex");
    // One soldier first: offset 0, slot 0.
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{1}).is_ok());
    play(300);
    ASSERT_EQ(cell().borrow()->followers.size(), 1u);
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    play(300);
    // With the boss at (100, 200) these are offsets of (2.2, -2), (-2.2, -2) and (0, -3.4). They
    // are the places where backup appears and differ from the walking formation checked in
    // CrewFormation, where slot 0 is (1.6, -2.6).
    const Vec3 expected[] = {{102.2f, 198.0f}, {97.8f, 198.0f}, {100.0f, 196.6f}};
    {
        auto s = cell().borrow();
        ASSERT_EQ(s->followers.size(), 3u);
        for (usize i = 0; i < 3; ++i) {
            EXPECT_EQ(s->followers[i].slot, i);
            EXPECT_EQ(s->followers[i].soldier_id, i + 1);
            EXPECT_TRUE(s->soldiers[i].status.is(SoldierStatus::Kind::StreetBackup));
        }
        // The newest entry stands at the front, and it counts the whole crew: one who was there
        // already plus two who came makes 3.
        EXPECT_EQ(s->ops_log.front(), "[BACKUP] 3 soldier(s) with the boss");
    }
    for (usize i = 0; i < 3; ++i) {
        const standin::EntityRef p = follower_ref(i);
        EXPECT_NEAR(game().position(p).x, expected[i].x, 0.01f) << i;
        EXPECT_NEAR(game().position(p).y, expected[i].y, 0.01f) << i;
        EXPECT_EQ(game().group_of(p), game_build::kPlayerGroup);
        // Accuracy is 40 plus four times the combat skill: 4 * 5 + 40 = 60 for Rico and Dex, 4 * 9
        // + 40 = 76 for Kilo.
        EXPECT_EQ(game().accuracy(p), 4u * (i == 1 ? 9 : 5) + 40);
    }
    // Combat 9 carries an assault rifle's tier; combat 5 a submachine gun's.
    EXPECT_EQ(game().ammo(follower_ref(1), kDuke), 300u);
    EXPECT_EQ(game().ammo(follower_ref(0), kVf5), 300u);
    EXPECT_EQ(subtitles().back(), "Vellmark: 3 soldier(s) with you.");

    // Three with the boss: only the limit notice, the limit in both places.
    add_soldier("Toro");
    // Forgetting the earlier calls lets the create_ped check below speak for this refused call
    // alone; otherwise the three peds already made would show up in it.
    game().clear_calls();
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    EXPECT_EQ(notifications().back(), "Your backup is already at the limit (3/3).");
    EXPECT_EQ(cell().borrow()->followers.size(), 3u);
    EXPECT_TRUE(game().calls_named("create_ped").empty());
}

// The number that comes is the smaller of the free places and the Available soldiers: 3 - 1 = 2
// places against 3 soldiers gives 2. The one left over must stay Available, so that a later call
// can still pick him.
TEST_F(Backup, OnlyAsManyComeAsTheLimitHasRoomFor) {
    for (const char* name : {"Rico", "Kilo", "Dex", "Toro"})
        add_soldier(name);
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{1}).is_ok());
    play(300);
    // One with the boss, three Available, room for two: the next two in roster order.
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    play(300);
    auto s = cell().borrow();
    ASSERT_EQ(s->followers.size(), 3u);
    EXPECT_EQ(s->followers[1].soldier_id, 2u);
    EXPECT_EQ(s->followers[2].soldier_id, 3u);
    EXPECT_TRUE(s->soldiers[3].status.is(SoldierStatus::Kind::Available));
    // Counting live peds as well as followers catches a ped that was created and then not taken
    // on.
    EXPECT_EQ(game().live(Kind::Ped).size(), 4u); // the boss and his three
}

TEST_F(Backup, APedThatCannotFollowIsTakenAwayAgain) {
    add_soldier("Rico");
    // The game gives the new ped no script handle: it cannot follow, and must not stay.
    game().set_fault("script_handle_of_object", standin::Fault::AnswerZero);
    // The call itself still succeeds, because the failure comes later, when the ped is made. That
    // is why the fault has to stay on throughout play() and is lifted only afterwards.
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    play(300); // the model streams in first
    game().set_fault("script_handle_of_object", standin::Fault::None);
    // One create_ped call shows that the attempt got as far as making the ped, so the empty
    // follower list below comes from the cleanup and not from an earlier refusal.
    EXPECT_EQ(game().calls_named("create_ped").size(), 1u);
    EXPECT_EQ(notifications().back(), "Could not call backup right now. Try again on open ground.");
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_TRUE(cell().borrow()->soldiers[0].status.is(SoldierStatus::Kind::Available));
    const std::vector<standin::EntityRef> peds = game().live(Kind::Ped);
    ASSERT_EQ(peds.size(), 1u);
    EXPECT_EQ(peds[0].id, player().id);
}

// A refusal is an ordinary result: the call returns ok and the player gets a notice. Only the
// missing player at the end comes back as an error.
TEST_F(Backup, RefusalsChangeNothing) {
    add_soldier("Rico").status = SoldierStatus::on_mission(500);
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    EXPECT_EQ(notifications().back(), "No Available soldiers to call. Recruit crew first (O near NPCs).");
    // Naming a soldier changes the notice: the same busy Rico now gets a message about himself and
    // not the general one about having nobody to call.
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{1}).is_ok());
    EXPECT_EQ(notifications().back(), "That soldier is not Available right now.");
    // Lowering the limit to 1 shows that the notice takes its numbers from max_backup: (1/1) here,
    // against (3/3) with the default.
    cell().borrow()->max_backup = 1;
    cell().borrow()->soldiers[0].status = SoldierStatus::available();
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    play(300);
    ASSERT_EQ(cell().borrow()->followers.size(), 1u);
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    EXPECT_EQ(notifications().back(), "Your backup is already at the limit (1/1).");

    game().set_player(nullptr);
    EXPECT_EQ(call_backup_with_retry(ctx(), shared(), BackupTarget{}).error(), Error::not_in_game());
}

TEST_F(Backup, WaitsForTheModelsAndGivesUpWhenTheWindowCloses) {
    // A model that streams in: nobody comes at first, then both once it has loaded.
    constexpr u64 kSlowModel = 0x00000000510E510E;
    game().add_model({kSlowModel, standin::ModelKind::Ped, 20});
    add_soldier("Rico", kSlowModel);
    add_soldier("Kilo");
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    // Kilo does not go ahead alone while Rico's model is still loading; the call brings both
    // together.
    EXPECT_TRUE(cell().borrow()->followers.empty());
    play(1000);
    EXPECT_EQ(cell().borrow()->followers.size(), 2u);
    EXPECT_EQ(game().model_of(follower_ref(0)), kSlowModel);
    // Requests are counted, so each one made for the call has to be given back once the peds
    // exist, or the model would stay held.
    EXPECT_EQ(game().model_requests(), 0u);

    // A model the game does not know holds the call back until the window closes.
    send_followers_home(ctx(), cell(), std::nullopt, true);
    // Just one of the two soldiers gets the unknown model, yet nobody may come: a single missing
    // model holds up the whole call.
    cell().borrow()->soldiers[1].model = kNoSuchModel;
    context().borrow()->model_wait_ms = 3000;
    game().clear_calls();
    ASSERT_TRUE(call_backup_with_retry(ctx(), shared(), BackupTarget{}).is_ok());
    // 4000 ms outlasts the 3000 ms window set above, so the retry must have ended by itself and
    // left nothing in the schedule.
    play(4000);
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_TRUE(game().calls_named("create_ped").empty());
    EXPECT_TRUE(context().borrow()->schedule.pending.empty());
    EXPECT_EQ(game().model_requests(), 0u); // every request made for the call went back
}

// Slots run 0, 1, 2 and then start again, so two followers can share one. summon_follower does not
// apply the backup limit: it accepts a fourth where a backup call stops at three.
TEST_F(Backup, AFourthFollowerTakesSlotZero) {
    for (const char* name : {"Rico", "Kilo", "Dex", "Toro"})
        add_soldier(name);
    auto s = cell().borrow();
    std::vector<u64> slots;
    for (u32 id = 1; id <= 4; ++id) {
        ASSERT_TRUE(summon_follower(ctx(), *s, new_ped(), id));
        slots.push_back(s->followers.back().slot);
    }
    EXPECT_EQ(slots, (std::vector<u64>{0, 1, 2, 0}));
    EXPECT_FALSE(summon_follower(ctx(), *s, new_ped(), 99)); // no such soldier
    // The Ped value outlives its ped, which is how a caller can end up passing one that has no
    // script handle. Both refusals must leave the list at four.
    const Ped gone = new_ped();
    game().remove(ref_of(gone));
    EXPECT_FALSE(summon_follower(ctx(), *s, gone, 1)); // no script handle
    EXPECT_EQ(s->followers.size(), 4u);
}

TEST_F(Backup, SendingHome) {
    add_soldier("Rico");
    add_soldier("Kilo");
    {
        auto s = cell().borrow();
        ASSERT_TRUE(summon_follower(ctx(), *s, new_ped(), 1));
        ASSERT_TRUE(summon_follower(ctx(), *s, new_ped(), 2));
        // The kind is set after the summon because summon_follower takes none.
        s->followers[1].kind = follower_kind::kLedJobSquad; // squad members stay
    }
    // Both refs are taken before anyone leaves, since follower_ref goes by list position and Kilo
    // moves to position 0 once Rico is gone.
    const standin::EntityRef rico = follower_ref(0);
    const standin::EntityRef kilo = follower_ref(1);
    // The result is the number sent home. Kilo is on the list but belongs to a led job, so asking
    // for him by id gives 0, and asking for everybody gives 1, Rico. Only the unload flag reaches
    // squad members too.
    EXPECT_EQ(send_followers_home(ctx(), cell(), 2u, false), 0u); // "They are not with you."
    EXPECT_EQ(send_followers_home(ctx(), cell(), std::nullopt, false), 1u);
    EXPECT_EQ(game().task_of(rico).kind, standin::TaskKind::Wander);
    EXPECT_TRUE(cell().borrow()->soldiers[0].status.is(SoldierStatus::Kind::Available));
    EXPECT_EQ(game().blips().size(), 1u); // Kilo's marker only
    // Unload: every follower, its ped deleted.
    EXPECT_EQ(send_followers_home(ctx(), cell(), std::nullopt, true), 1u);
    EXPECT_FALSE(game().entity_of(kilo.object).has_value());
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_TRUE(game().blips().empty());
}

TEST_F(Backup, UnloadLetsGoOfAFollowerTheGameWillNotDelete) {
    add_soldier("Rico");
    // A scripted ped of someone else: the game refuses to delete it.
    const standin::EntityRef other = game().spawn(Kind::Ped, {{101, 200, 10}});
    game().set_population(other, 7);
    ASSERT_TRUE(summon_follower(ctx(), *cell().borrow(), ped(other), 1));
    // Checked first so that the count of 0 after the unload means something: the ped really was
    // held and has been released.
    ASSERT_TRUE(game().held_to_orders(other));
    // A refused delete still counts as sent home. The ped cannot be removed, so it is freed from
    // its orders and left to wander, and the follower entry goes either way.
    EXPECT_EQ(send_followers_home(ctx(), cell(), std::nullopt, true), 1u);
    ASSERT_TRUE(game().entity_of(other.object).has_value()); // still in the world
    EXPECT_EQ(game().peds_held_to_orders(), 0u);
    EXPECT_EQ(game().task_of(other).kind, standin::TaskKind::Wander);
    EXPECT_TRUE(cell().borrow()->followers.empty());
}

TEST_F(Backup, PruningTheDeadAndTheGone) {
    struct Case {
        const char* name;
        bool elite;
        u16 jobs;
        u64 kind;
        bool dies; // else its ped goes
        bool leaves_roster;
        bool fallen;
    };
    // A soldier is remembered among the fallen if he was elite or had done enough jobs: Dex with 3
    // is, Toro with 2 is not. Mako's ped merely disappears, so he keeps his place in the roster
    // and nine jobs do not make him fallen.
    const Case cases[] = {
        {"Rico", false, 0, follower_kind::kBackup, true, true, false},
        {"Kilo", true, 0, follower_kind::kBackup, true, true, true},
        {"Dex", false, 3, follower_kind::kLedJobSquad, true, true, true},
        {"Toro", false, 2, follower_kind::kBackup, true, true, false},
        {"Mako", false, 9, follower_kind::kBackup, false, false, false},
    };
    std::vector<standin::EntityRef> peds;
    {
        auto s = cell().borrow();
        s->morale = 60;
        for (const Case& c : cases) {
            Soldier soldier;
            soldier.name = c.name;
            soldier.id = s->next_id++;
            soldier.elite = c.elite;
            soldier.jobs = c.jobs;
            s->soldiers.push_back(soldier);
            const Ped p = new_ped();
            ASSERT_TRUE(summon_follower(ctx(), *s, p, soldier.id));
            s->followers.back().kind = c.kind;
            peds.push_back(ref_of(p));
        }
    }
    for (usize i = 0; i < std::size(cases); ++i) {
        if (cases[i].dies)
            game().set_life_state(peds[i], 6);
        else
            game().remove(peds[i]);
    }
    Notices notices;
    // One pass handles all five, which checks that removing entries while going through the list
    // skips nobody.
    prune_followers(ctx(), *cell().borrow(), notices);
    auto s = cell().borrow();
    EXPECT_TRUE(s->followers.empty());
    EXPECT_TRUE(game().blips().empty());
    ASSERT_EQ(s->soldiers.size(), 1u);
    EXPECT_EQ(s->soldiers[0].name, "Mako");
    EXPECT_TRUE(s->soldiers[0].status.is(SoldierStatus::Kind::Available));
    EXPECT_EQ(s->fallen, (std::vector<std::string>{"Kilo", "Dex"}));
    // Each death costs 6 morale and Mako's disappearance costs nothing: 60 - 24 = 36.
    EXPECT_EQ(s->morale, 60 - 4 * 6);
    EXPECT_EQ(s->ops_log.front(), "[KIA] Toro died in the street");
    // Deaths found in the same pass share one notice, with the names in follower order.
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notices.items[0].text, "Vellmark: Rico, Kilo, Dex, Toro killed in action.");
}

TEST_F(Backup, PruningHoldsMoraleAtItsFloor) {
    struct Case {
        u8 morale;
        bool fund_on;
        u8 after;
    };
    // With no followers at all the pass still puts morale in range: at least 10, or 45 while the
    // fund is on, and at most 100. So 5 becomes 10, 30 with the fund becomes 45, 120 becomes 100,
    // and 50 is left alone.
    for (const Case c : {Case{30, true, 45}, Case{5, false, 10}, Case{50, false, 50}, Case{120, false, 100}}) {
        auto s = cell().borrow();
        s->morale = c.morale;
        s->fund_on = c.fund_on;
        Notices notices;
        prune_followers(ctx(), *s, notices);
        EXPECT_EQ(s->morale, c.after) << int(c.morale);
        EXPECT_TRUE(notices.empty());
    }
}

TEST_F(Backup, CrewPedsStayOnTheBossesSide) {
    add_soldier("Rico");
    add_soldier("Kilo");
    {
        auto s = cell().borrow();
        ASSERT_TRUE(summon_follower(ctx(), *s, new_ped(), 1));
        ASSERT_TRUE(summon_follower(ctx(), *s, new_ped(), 2));
    }
    const standin::EntityRef rico = follower_ref(0);
    const standin::EntityRef kilo = follower_ref(1);
    // The two peds go wrong in different ways: Rico is in a foreign group, Kilo is fighting. Each
    // needs its own repair, a group change for one and a cleared task for the other.
    game().know_group(0x11112222);
    game().set_ped_group(rico, 0x11112222);
    game().set_in_combat(kilo, true);
    fix_crew_relationships(ctx(), *cell().borrow());
    EXPECT_EQ(game().group_of(rico), game_build::kPlayerGroup);
    EXPECT_EQ(game().task_of(kilo).kind, standin::TaskKind::None);
    EXPECT_EQ(log_count("vellmark: crew ped was in group 11112222: back to the player's"), 1u);
    EXPECT_EQ(log_count(format("vellmark: crew ped {:x} turned on the boss: stood down",
                               script_handle(entity(kilo)).value().words[0])),
              1u);
}

TEST_F(Backup, LedJobSquadsAreHandedOverOrLetGo) {
    for (const char* name : {"Rico", "Kilo", "Dex", "Toro"})
        add_soldier(name);
    ActiveOp waiting;
    waiting.led = true;
    waiting.start_min = 500;
    waiting.crew = {2};
    // The copy keeps led = true; only the start minute and the crew differ. Start minute and
    // soldier id together tie a follower to its job through led_job.
    ActiveOp site = waiting;
    site.start_min = 700;
    site.crew = {3};
    std::vector<standin::EntityRef> peds;
    {
        auto s = cell().borrow();
        s->active_ops = {waiting, site};
        for (u32 id = 1; id <= 4; ++id) {
            const Ped p = new_ped();
            ASSERT_TRUE(summon_follower(ctx(), *s, p, id));
            peds.push_back(ref_of(p));
        }
        s->followers[1].kind = s->followers[2].kind = s->followers[3].kind = follower_kind::kLedJobSquad;
        s->followers[1].led_job = LedJobRef{500, 2};
        s->followers[2].led_job = LedJobRef{700, 3};
        s->followers[3].led_job = LedJobRef{900, 4}; // its job was resolved meanwhile
    }
    auto s = cell().borrow();
    // A copy is passed, so the job on site does not depend on the list inside the state that the
    // call is given.
    const ActiveOp on_site = s->active_ops[1];
    // Three outcomes for squad members: number 3 belongs to the job on site and is handed to the
    // caller, number 2 stays because his job is still waiting, and number 4 is let go because no
    // job starts at 900. The backup follower is not touched.
    std::vector<Follower> handed = prune_led_job_squads(ctx(), *s, &on_site);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].soldier_id, 3u);
    ASSERT_EQ(s->followers.size(), 2u); // the backup follower and the waiting job's member
    EXPECT_EQ(s->followers[1].soldier_id, 2u);
    EXPECT_EQ(game().task_of(peds[3]).kind, standin::TaskKind::Wander);
    EXPECT_EQ(log_count("vellmark: led job squad member 4 leaves the boss (job over)"), 1u);
    // A member who is handed over is not logged as leaving; that line is for those let go.
    EXPECT_EQ(log_count("vellmark: led job squad member 3 leaves the boss (job over)"), 0u);
}

// Slots 0 and 1 flank the boss and slot 2 walks behind them. From slot 3 on come rows of three,
// ordered left, right, middle, each row 2.2 m further back: slot 6 is the left of the second row,
// at -6.0 - 2.2 = -8.2.
TEST(CrewFormation, Offsets) {
    struct Case {
        u64 slot;
        FormationOffset at;
    };
    const Case cases[] = {{0, {1.6f, -2.6f}}, {1, {-1.6f, -2.6f}}, {2, {0.0f, -4.2f}}, {3, {-2.4f, -6.0f}},
                          {4, {2.4f, -6.0f}}, {5, {0.0f, -6.0f}},  {6, {-2.4f, -8.2f}}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(follower_offset(c.slot).x, c.at.x) << c.slot;
        EXPECT_FLOAT_EQ(follower_offset(c.slot).y, c.at.y) << c.slot;
    }
}

} // namespace
