// The led job in the stand-in world: the site set up when the boss arrives (guards on
// their rings in a hostile group, or the base's own gang), the fall-back when the window
// passes, the start of the fight and the crew's orders, each end by its precedence with
// its pay-out, and nothing the job took left in the game after any end or at unload.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/engine/command_hash.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/led_job.h"
#include "ormel/game/entities/entity_writes.h"
#include "standin/game/layout/led_job.h"
#include "vellmark/core/fast_sin.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/followers.h"
#include "vellmark/crew/roster.h"
#include "vellmark/jobs/job_outcome.h"
#include "vellmark/jobs/led_job_rules.h"

namespace {

using namespace ormel;
using standin::EntityRef;
using standin::Kind;
using standin::TaskKind;

constexpr u32 kCash = 0x7C407083;
constexpr u64 kGangModel = 0x724ABB11BF7F968F; // a gang type
// An arbitrary group that stands for the base's own gang; it differs from the one the placed
// guards join, so the two kinds of enemies can be told apart.
constexpr u32 kGangGroup = 0x51A1B2C3;
const u32 kCriminal = joaat_lower("CRIMINAL");
constexpr u8 kGangBaseRaid = 0;
constexpr u8 kJewelryHeist = 1;

// World for a whole led job, from set-up to pay-out. The helpers are public because the case
// tables hold captureless lambdas that reach the fixture through a LedJobSite reference, and C++
// doesn't let a derived test use protected members that way.
class LedJobSite : public CrewWorld {
public:
    using CrewWorld::cell;
    using GameWorld::game;

protected:
    void SetUp() override {
        CrewWorld::SetUp();
        for (u64 model : standin::layout::led_job::kFallbackGuardModels)
            game().add_model({model, standin::ModelKind::Ped});
        game().add_model({kGangModel, standin::ModelKind::Ped, 2, true});
        // Only this hostile group is known to the world besides the gang's, so the placed guards
        // must end up in it.
        game().know_group(kCriminal);
        game().know_group(kGangGroup);
        // More than any call-off in these tests costs: three crew members take $1,200 and leave
        // $3,800.
        game().set_item_count(player(), kCash, 5000);
    }

public:
    // A led job of the kind with `crew` soldiers whose target is 50 m east of the boss.
    void led_op(u8 kind, u32 crew) {
        std::vector<u32> ids;
        for (u32 i = 0; i < crew; ++i)
            ids.push_back(add_soldier("Soldier" + std::to_string(i + 1)).id);
        auto s = cell().borrow();
        // The soldiers are busy until the op's own end_min, 900, so a test can see that an end of
        // the job frees them early.
        for (Soldier& soldier : s->soldiers)
            soldier.status = SoldierStatus::on_mission(900);
        ActiveOp op;
        op.crew = ids;
        op.kind = kind;
        op.start_min = 40;
        op.end_min = 900;
        // The flag that makes run_led_job take up the op; without it the crew works alone.
        op.led = true;
        op.target_pos = MapPoint{150, 200};
        s->active_ops.push_back(op);
    }
    EntityRef gang_member(float x, float y) {
        // Model and group are both set, as the set-up reads the people at the site: their models
        // are copied for guards, and two or more members become the enemies themselves.
        const EntityRef g = game().spawn(Kind::Ped, {{x, y, 10}});
        game().set_model(g, kGangModel);
        game().set_ped_group(g, kGangGroup);
        return g;
    }
    // One mod tick's run of the led job, a second after the last.
    void tick() {
        // Time moves before the job runs, so the run sees what the game did with the orders of the
        // last tick.
        play(1000);
        run_led_job(ctx(), cell(), now());
    }
    // Ticks until the site is set up (the crew's models stream in first).
    void set_up() {
        for (int i = 0; i < 3 && !cell().borrow()->led_job; ++i)
            tick();
        // A failed ASSERT leaves only this helper and not the calling test.
        ASSERT_TRUE(cell().borrow()->led_job.has_value());
    }
    // Enemies for true, crew for false, in the order the job keeps them, so tests can index the
    // result. The job must still be set up; take the copies before a tick that may end it, as its
    // lists are gone afterwards.
    std::vector<EntityRef> refs(bool enemies) {
        std::vector<EntityRef> out;
        auto s = cell().borrow();
        if (enemies) {
            for (const Handle& h : s->led_job->enemies)
                out.push_back(ref_of(ped_from_handle(h).value()));
        } else {
            for (const CrewPed& c : s->led_job->crew)
                out.push_back(ref_of(ped_from_handle(c.ped).value()));
        }
        return out;
    }
    usize blips_with_sprite(u32 sprite) {
        usize n = 0;
        for (const standin::BlipView& b : game().blips())
            n += b.sprite == sprite;
        return n;
    }
    // Counts whole lines that match exactly, so a test can tell a message logged once from one
    // repeated on every tick.
    usize logged(const std::string& line) {
        usize n = 0;
        for (const std::string& m : log_messages(host()))
            n += m == line;
        return n;
    }
    // Nothing the job took is still out: no blip, no model request, no ped held to the
    // mod's orders, and the game's books balance.
    void expect_nothing_left() {
        EXPECT_TRUE(game().blips().empty());
        EXPECT_EQ(game().model_requests(), 0u);
        EXPECT_EQ(game().peds_held_to_orders(), 0u);
        EXPECT_TRUE(game().unreleased().empty());
        auto s = cell().borrow();
        EXPECT_FALSE(s->led_job.has_value());
        EXPECT_TRUE(s->crew_blips.empty());
        // Models asked for during a set-up are kept in the state and not in the job, so they have
        // to be empty here even where no job ever came about.
        EXPECT_TRUE(s->led_setup_models.empty());
    }
    void kill(const EntityRef& e) { game().set_health(e, 0, 100); }
    // Looks by id among the live entities of the same kind; a ped that was deleted is not found,
    // one that is dead but not removed still is.
    bool in_world(const EntityRef& e) {
        for (const EntityRef& x : game().live(e.kind))
            if (x.id == e.id)
                return true;
        return false;
    }
};

TEST_F(LedJobSite, AJewelryJobGetsGuardsOnTheirRingsAndStartsAtOnce) {
    led_op(kJewelryHeist, 3);
    set_up();
    const std::vector<EntityRef> guards = refs(true);
    ASSERT_EQ(guards.size(), 7u); // 3 / 2 + 6
    for (usize i = 0; i < guards.size(); ++i) {
        const EntityRef g = guards[i];
        EXPECT_EQ(game().group_of(g), kCriminal); // HATES_PLAYER is not known here
        EXPECT_EQ(game().accuracy(g), 30u);
        EXPECT_EQ(game().ammo(g, kVf5), 240u);
        // Nobody around to copy: the fallback models from the fourth on.
        EXPECT_EQ(game().model_of(g), game_build::kGuardFallbackModels[(i + 3) % 4]);
        const standin::Task t = game().task_of(g);
        EXPECT_EQ(t.kind, TaskKind::GoTo);
        EXPECT_EQ(t.speed, 90.0f);
    }
    // A relation has a direction, so it is checked both ways: the guards must hate the boss's
    // side, and his side them.
    EXPECT_EQ(game().relation(kCriminal, game_build::kPlayerGroup), game_build::kHostileRelation);
    EXPECT_EQ(game().relation(game_build::kPlayerGroup, kCriminal), game_build::kHostileRelation);
    EXPECT_EQ(blips_with_sprite(game_build::kEnemyBlipSprite), 7u);
    // The crew has markers on the map too; only those with the enemy sprite have to be red.
    for (const standin::BlipView& b : game().blips()) {
        if (b.sprite == game_build::kEnemyBlipSprite) {
            EXPECT_EQ(b.colour, game_build::kBlipColourRed);
        }
    }

    const std::vector<EntityRef> crew = refs(false);
    ASSERT_EQ(crew.size(), 3u);
    // The game answers the group they were put in: the tick's upkeep finds them on the
    // boss's side.
    fix_crew_relationships(ctx(), *cell().borrow());
    // A line with "was in group" would mean that the upkeep met a crew ped outside the boss's
    // group.
    for (const std::string& m : log_messages(host()))
        EXPECT_EQ(m.find("was in group"), std::string::npos) << m;
    for (const EntityRef& c : crew) {
        EXPECT_EQ(game().group_of(c), game_build::kPlayerGroup);
        EXPECT_EQ(game().task_of(c).kind, TaskKind::GoTo);
        EXPECT_NEAR(game().task_of(c).target.x, 150.0f, 0.01f);
    }
    // Borrowed only now, after the calls to refs, which borrow the cell themselves.
    auto s = cell().borrow();
    // Placed guards mean a fight from the first moment, so engaged is set by the set-up itself.
    EXPECT_TRUE(s->led_job->engaged);
    EXPECT_FALSE(s->led_job->real);
    // The led flag falls when the set-up succeeds, just as when it is given up. What tells the two
    // apart is led_job, which holds a value only after a success.
    EXPECT_FALSE(s->active_ops[0].led);
    EXPECT_FALSE(s->led_job_stamp.has_value());
    EXPECT_EQ(s->ops_log.front(), "[LEAD] Jewelry Heist started: 7 guards");
    EXPECT_EQ(subtitles().back(), "Jewelry Heist: 7 armed guards. Your crew is with you - take them down!");
    EXPECT_EQ(logged("vellmark: led Jewelry Heist at (150, 200): 7 enemies (placed guards), 3 crew"), 1u);
    EXPECT_EQ(game().model_requests(), 0u);
}

TEST_F(LedJobSite, AGangBaseWithOneMemberGetsGuardsWithTwoItsOwnGangWaits) {
    // One member: five guards for one crew member, in the models of the people there.
    gang_member(160, 210);
    led_op(kGangBaseRaid, 1);
    set_up();
    // One crew member at a gang base: 1 / 2 + 5 = 5 guards. The single gang member there is too
    // few to be the enemy but lends his model.
    EXPECT_EQ(refs(true).size(), 5u);
    for (const EntityRef& g : refs(true))
        EXPECT_EQ(game().model_of(g), kGangModel);
    EXPECT_TRUE(cell().borrow()->led_job->engaged);

    // Two members: they are the enemies, and the crew follows the boss until it starts.
    {
        auto s = cell().borrow();
        // Cleared by hand, with true so that the placed peds are deleted. This comes before the
        // reset because the job passed in lives inside led_job.
        clear_led_job_site(ctx(), *s, *s->led_job, true);
        s->led_job.reset();
        s->active_ops.clear();
    }
    const EntityRef second = gang_member(140, 190);
    // Three new soldiers join the one from the first half on the roster; the op lists only the new
    // ones, which is why the message counts 3.
    led_op(kGangBaseRaid, 3);
    set_up();
    EXPECT_EQ(refs(true).size(), 2u);
    EXPECT_EQ(refs(true)[1].id, second.id);
    {
        // With a real gang nothing starts by itself: the set-up leaves engaged false and waits for
        // a sign of a fight.
        auto s = cell().borrow();
        EXPECT_TRUE(s->led_job->real);
        EXPECT_FALSE(s->led_job->engaged);
        EXPECT_EQ(s->ops_log.front(), "[LEAD] Gang Base Raid started: 2 gang members");
    }
    EXPECT_EQ(subtitles().back(), "Gang Base Raid: 3 of your crew are with you and follow your lead. 2 gang members "
                                  "here (red): start it when you're ready. Nothing happens in 4 min and they leave.");
    for (const EntityRef& c : refs(false))
        EXPECT_EQ(game().task_of(c).kind, TaskKind::Follow);
    // A further tick without any sign must not start the fight.
    tick();
    EXPECT_FALSE(cell().borrow()->led_job->engaged);
}

// A squad that already follows the boss is taken over by the job instead of being spawned again.
// Two gang members at the site keep the fight from starting, so the crew's follow orders and
// places can be read.
TEST_F(LedJobSite, TheSquadIsHandedOverInRowsTurnedByTheBossesHeading) {
    led_op(kGangBaseRaid, 2);
    gang_member(160, 210);
    gang_member(170, 190);
    spawn_led_job_squad(ctx(), shared(), 40, 1, {1, 2}, 0);
    // Gives the squad time to appear; the job can only take over peds that are already followers.
    play(600);
    ASSERT_EQ(cell().borrow()->followers.size(), 2u);
    // One of them is far off: he is brought up behind his row place.
    ASSERT_TRUE(set_ped_position(ped_from_handle(cell().borrow()->followers[1].ped).value(), {100, 300, 10}).is_ok());
    ASSERT_TRUE(set_heading(player_ped(), kPi).is_ok()); // facing south
    // Forgets the calls that spawned the squad, so the create_ped check below covers the hand-over
    // alone.
    game().clear_calls();
    tick();
    ASSERT_TRUE(cell().borrow()->led_job.has_value());
    // The peds move from the followers to the job's crew, so no ped is in both lists and gets
    // orders from two sides.
    EXPECT_TRUE(cell().borrow()->followers.empty());
    EXPECT_TRUE(game().calls_named("create_ped").empty());
    EXPECT_EQ(cell().borrow()->crew_blips.size(), 2u); // their markers came along
    const std::vector<EntityRef> crew = refs(false);
    ASSERT_EQ(crew.size(), 2u);
    // Row 1 (left, behind) of a boss facing south: west of him and north.
    const PlanePoint moved = turned_around({100, 200}, {-2.2f, -2.2f - 4.0f}, kPi);
    // Half a turn makes (2.2, 6.2) of the offset (-2.2, -6.2), so he stands near (102.2, 206.2):
    // his row place and 4 m more behind the boss.
    EXPECT_NEAR(game().position(crew[1]).x, moved.x, 0.1f);
    EXPECT_NEAR(game().position(crew[1]).y, moved.y, 0.1f);
    const standin::Task follow = game().task_of(crew[0]);
    EXPECT_EQ(follow.kind, TaskKind::Follow);
    // A follow offset is relative to the boss, so it stays (2.2, -2.2) whichever way he faces;
    // only a place in the world has to be turned.
    EXPECT_NEAR(follow.offset.x, 2.2f, 1e-4f);
    EXPECT_NEAR(follow.offset.y, -2.2f, 1e-4f);
    for (const EntityRef& c : crew)
        EXPECT_FALSE(game().held_to_orders(c));
}

TEST_F(LedJobSite, AfterThirtySecondsWithoutASetUpTheCrewDoesTheJobAlone) {
    led_op(kJewelryHeist, 2);
    cell().borrow()->soldiers[0].model = kStuckPedModel;
    // The first tick starts the window, so the 30th comes 29 * 1008 = 29,232 ms after it, still
    // inside 30,000. The 31st, at 30,240, is past it.
    for (int i = 0; i < 30; ++i) // ticks 1008 ms apart: the last at 29,232 ms
        tick();
    EXPECT_TRUE(cell().borrow()->active_ops[0].led);
    EXPECT_GE(logged("vellmark: led job not set up yet (ModelStreaming), trying again"), 28u);
    tick();
    {
        auto s = cell().borrow();
        EXPECT_FALSE(s->active_ops[0].led);
        EXPECT_FALSE(s->led_job.has_value());
        EXPECT_FALSE(s->led_job_stamp.has_value());
    }
    // The error of the last try becomes the reason in the final line, which is written once,
    // unlike the retry line.
    EXPECT_EQ(logged("vellmark: led job could not start here: ModelStreaming"), 1u);
    EXPECT_EQ(notifications().back(), "Your crew couldn't set up here; they'll do the job without you.");
    // Only one of the two soldiers has the stuck model, yet nobody was created: the crew appears
    // together or not at all.
    EXPECT_TRUE(game().calls_named("create_ped").empty());
    expect_nothing_left();
}

// The models load here but every create_ped answers zero, so each try fails at the guards. The
// group must not be left hostile to the boss when no guard stands there.
TEST_F(LedJobSite, ASetUpThatPlacesNoGuardTurnsNobodyHostile) {
    led_op(kJewelryHeist, 1);
    game().set_fault("create_ped", standin::Fault::AnswerZero);
    // As many ticks as the window needs to run out, so the last refusal ends the set-up for good.
    for (int i = 0; i < 31; ++i)
        tick();
    EXPECT_EQ(logged("vellmark: led job could not start here: Refused(\"no guards could be placed\")"), 1u)
        << ::testing::PrintToString(log_messages(host()));
    EXPECT_NE(game().relation(kCriminal, game_build::kPlayerGroup), game_build::kHostileRelation);
    EXPECT_NE(game().relation(game_build::kPlayerGroup, kCriminal), game_build::kHostileRelation);
    expect_nothing_left();
}

TEST_F(LedJobSite, TheBossWalkingAwayBeforeTheSetUpClearsTheWindow) {
    led_op(kJewelryHeist, 1);
    cell().borrow()->soldiers[0].model = kStuckPedModel;
    tick();
    EXPECT_TRUE(cell().borrow()->led_job_stamp.has_value());
    // This puts him about 403 m from the target, as he is 50 m off in x and 400 m in y.
    ASSERT_TRUE(set_ped_position(player_ped(), {100, 600, 10}).is_ok());
    tick();
    // With the stamp gone, the seconds spent waiting don't count against him when he comes back.
    EXPECT_FALSE(cell().borrow()->led_job_stamp.has_value());
    // The request for the stuck model is given back as well, though it never finished loading.
    EXPECT_EQ(game().model_requests(), 0u);
}


// Each case runs a job up to its end by one cause, then checks the log, the message, the freed
// soldiers, the cash and that the world is as it was. A null log line or message means that this
// end has no text to check.
TEST_F(LedJobSite, EachEndByItsPrecedenceLeavesNothingInTheGame) {
    struct Case {
        const char* what;
        u8 kind;
        void (*change)(LedJobSite&);
        const char* log_line;
        const char* message;
    };
    const Case cases[] = {
        {"the boss goes down with a guard still near", kJewelryHeist,
         [](LedJobSite& t) {
             const std::vector<EntityRef> guards = t.refs(true);
             // The first guard is spared on purpose: with no enemy left the boss's death would
             // count as a win.
             for (usize i = 1; i < guards.size(); ++i)
                 t.kill(guards[i]);
             t.kill(t.refs(false)[0]);
             t.kill(t.player());
         },
         "[LEAD] LOST Jewelry Heist: you went down", "Jewelry Heist failed: you went down. No score. KIA: Soldier1."},
        {"the boss 401 m from the site", kJewelryHeist,
         [](LedJobSite& t) {
             // The target is at x = 150, so x = 551 is 401 m away, one metre beyond the limit.
             ASSERT_TRUE(set_ped_position(t.player_ped(), {551, 200, 10}).is_ok());
         },
         "[LEAD] LOST Jewelry Heist: you left the fight", "Jewelry Heist failed: you left the fight. No score."},
        {"600 s of fighting", kJewelryHeist,
         [](LedJobSite& t) { t.cell().borrow()->led_job->setup_ms -= kLedFightLimitMs; },
         "[LEAD] LOST Jewelry Heist: the fight dragged on and the cops closed in",
         "Jewelry Heist failed: the fight dragged on and the cops closed in. No score."},
        {"4 minutes without a fight", kGangBaseRaid,
         [](LedJobSite& t) { t.cell().borrow()->led_job->setup_ms -= kLedCallOffMs; },
         "[LEAD] Gang Base Raid called off: nothing happened ($1,200 paid)",
         "Nothing happened at the gang base raid: your crew got bored and left. You paid them $1,200 for nothing."},
        {"the op gone", kJewelryHeist, [](LedJobSite& t) { t.cell().borrow()->active_ops.clear(); }, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two gang members turn the raid into a fight with a real gang. In the heist cases
        // they are bystanders, and guards are placed all the same.
        gang_member(160, 210);
        gang_member(170, 190);
        led_op(c.kind, 3);
        set_up();
        tick();
        ASSERT_TRUE(cell().borrow()->led_job.has_value());
        // Both lists and the kind of enemy are read before the change, because the ending tick
        // drops the job that holds them.
        const std::vector<EntityRef> crew = refs(false);
        const std::vector<EntityRef> enemies = refs(true);
        const bool guards = !cell().borrow()->led_job->real;
        c.change(*this);
        tick();
        if (c.log_line) {
            auto s = cell().borrow();
            EXPECT_EQ(s->ops_log.front(), c.log_line);
            EXPECT_TRUE(s->active_ops.empty());
            // An op counts once it is over, whether it was lost or called off.
            EXPECT_EQ(s->total_ops, 1u);
            // Those killed have left the roster by now, so this covers the survivors; they are
            // free at once and not only at minute 900.
            for (const Soldier& soldier : s->soldiers)
                EXPECT_TRUE(soldier.status.is(SoldierStatus::Kind::Available)) << soldier.name;
        }
        if (c.message) {
            EXPECT_EQ(subtitles().back(), c.message);
        }
        // Living crew peds are let go to wander off and not deleted in front of the boss. A dead
        // one takes no order, so he is passed over.
        for (const EntityRef& member : crew)
            if (game().health(member) > 0) {
                EXPECT_EQ(game().task_of(member).kind, TaskKind::Wander);
            }
        expect_nothing_left();
        // The guards are gone, alive or not, and their group is no longer the boss's enemy;
        // the base's own gang stays where it was.
        for (const EntityRef& e : enemies)
            EXPECT_EQ(in_world(e), !guards) << e.id;
        if (guards) {
            // Neutral again in both directions; otherwise others of the same group would go on
            // fighting the boss after the job.
            EXPECT_EQ(game().relation(kCriminal, game_build::kPlayerGroup), game_build::kNeutralRelation);
            EXPECT_EQ(game().relation(game_build::kPlayerGroup, kCriminal), game_build::kNeutralRelation);
        }
        if (c.kind == kGangBaseRaid) {
            // Called off with three crew members: 3 * $400. The test's 5,000 shows that nothing
            // else was charged.
            EXPECT_EQ(game().item_count(player(), kCash), 5000 - 1200);
        }
        // A fresh world for the next case.
        TearDown();
        // The framework's own SetUp came before the loop and its TearDown comes after it, so each
        // pass has to end with a world that is set up.
        SetUp();
    }
}

// The guards still stand when the boss goes down, so it is a loss. The soldier whose ped died in
// the fight is taken off the roster, and the one who lived keeps his place.
TEST_F(LedJobSite, TheBossDownLosesTheFallenLeaveTheRoster) {
    led_op(kJewelryHeist, 2);
    set_up();
    kill(refs(false)[1]);
    kill(player());
    tick();
    auto s = cell().borrow();
    ASSERT_EQ(s->soldiers.size(), 1u);
    EXPECT_EQ(s->soldiers[0].name, "Soldier1");
    EXPECT_EQ(s->ops_log.front(), "[LEAD] LOST Jewelry Heist: you went down");
}

TEST_F(LedJobSite, AWinPaysTheRolledScoreWithFifteenRepMore) {
    led_op(kJewelryHeist, 3);
    set_up();
    // A full copy, as the winning tick changes the rep and the earnings and takes the op off the
    // list, while the expected roll needs the values from before.
    const ModState before = *cell().borrow();
    const ActiveOp op = before.active_ops[0];
    for (const EntityRef& g : refs(true))
        kill(g);
    tick();
    // Repeats the roll with the same seed. It mixes the op's start_min, 40 shifted left by 7, with
    // the time of the run, so now() must be read after the tick and before any more time is
    // played.
    const OpOutcome expected = roll_op_outcome(op.kind, collect_crew_by_ids(before.soldiers, op.crew), op.lethality,
                                               op.fence, 0, op.distance_m, (u64{40} << 7) ^ now(),
                                               job_score(before, true));
    // The texts and sums below exist only for a win, so the test stops here if the roll gave none.
    ASSERT_TRUE(expected.success);
    auto s = cell().borrow();
    // The 15 for leading in person come on top of the rolled rep; the message further down shows
    // the sum of both.
    EXPECT_EQ(s->rep, before.rep + expected.rep + 15);
    EXPECT_EQ(s->total_earned, expected.boss_share);
    EXPECT_EQ(s->total_ops, 1u);
    for (const Soldier& soldier : s->soldiers)
        EXPECT_EQ(soldier.jobs, 1u);
    EXPECT_EQ(s->ops_log.front().rfind("[LEAD] WON Jewelry Heist: score ", 0), 0u);
    EXPECT_NE(subtitles().back().find("(+50% for leading) | +" + std::to_string(expected.rep + 15) + " Rep."),
              std::string::npos);
    EXPECT_EQ(logged("vellmark: led Jewelry Heist ended: won, 0 crew lost"), 1u);
}

TEST_F(LedJobSite, CallingOffPaysAtMostWhatTheBossHas) {
    gang_member(160, 210);
    gang_member(170, 190);
    // Three crew members would cost $1,200, so with $700 the payment takes all he has, and the log
    // names what was paid and not what was due.
    game().set_item_count(player(), kCash, 700);
    led_op(kGangBaseRaid, 3);
    set_up();
    // Moving the set-up time back makes the four minutes pass without playing them.
    cell().borrow()->led_job->setup_ms -= kLedCallOffMs;
    tick();
    EXPECT_EQ(cell().borrow()->ops_log.front(), "[LEAD] Gang Base Raid called off: nothing happened ($700 paid)");
    EXPECT_EQ(game().item_count(player(), kCash), 0);
}

// The same idle raid each time, with one sign given between two ticks; the run after it must
// decide whether the fight has begun. Aiming alone is no sign, as it takes both controls together.
TEST_F(LedJobSite, TheFightStartsOnAnyOfItsSigns) {
    struct Case {
        const char* what;
        void (*sign)(LedJobSite&, const std::vector<EntityRef>&);
        bool starts;
    };
    const Case cases[] = {
        {"nothing", [](LedJobSite&, const std::vector<EntityRef>&) {}, false},
        {"a gang member down", [](LedJobSite& t, const std::vector<EntityRef>& g) { t.kill(g[0]); }, true},
        {"a gang member fighting",
         [](LedJobSite& t, const std::vector<EntityRef>& g) { t.game().set_in_combat(g[1], true); }, true},
        {"a gang member hurt",
         [](LedJobSite& t, const std::vector<EntityRef>& g) { t.game().set_health(g[1], 70, 100); }, true},
        {"the boss hurt", [](LedJobSite& t, const std::vector<EntityRef>&) { t.game().set_health(t.player(), 60, 100); },
         true},
        {"the boss aiming only",
         [](LedJobSite& t, const std::vector<EntityRef>&) {
             t.game().set_control_active(game_build::kFightStartControls[0], true);
         },
         false},
        {"the boss aiming and firing",
         [](LedJobSite& t, const std::vector<EntityRef>&) {
             t.game().set_control_active(game_build::kFightStartControls[0], true);
             t.game().set_control_active(game_build::kFightStartControls[1], true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gang_member(160, 210);
        gang_member(170, 190);
        // Three members, so that killing one as the sign still leaves enemies and the job goes on
        // instead of being won in the same tick.
        gang_member(180, 200);
        led_op(kGangBaseRaid, 2);
        set_up();
        // A wound shows only against an earlier reading, so without this tick the lowered health
        // would be taken as the starting value.
        tick(); // the health memos are read
        ASSERT_FALSE(cell().borrow()->led_job->engaged);
        c.sign(*this, refs(true));
        tick();
        ASSERT_TRUE(cell().borrow()->led_job.has_value());
        EXPECT_EQ(cell().borrow()->led_job->engaged, c.starts);
        // The start is logged exactly once, and not at all when the sign doesn't count.
        EXPECT_EQ(logged("vellmark: led raid: the fight started"), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(subtitles().back(), "It's on! Your crew goes in.");
        }
        TearDown();
        SetUp();
    }
}

// Targets by priority: an enemy fighting the boss comes before the nearest one, and a member who
// is already fighting the chosen enemy is left alone.
TEST_F(LedJobSite, TheCrewGoesAtTheNearestEnemyOrAtThoseOnTheBoss) {
    const EntityRef near = gang_member(120, 200);
    const EntityRef far = gang_member(200, 240);
    led_op(kGangBaseRaid, 2);
    set_up();
    // Fighting anyone is enough to start the raid. He is also the nearest, at 20 m from where the
    // boss stands.
    game().set_in_combat(near, true);
    tick();
    ASSERT_TRUE(cell().borrow()->led_job->engaged);
    for (const EntityRef& member : refs(false)) {
        EXPECT_EQ(game().task_of(member).kind, TaskKind::GoToEntity);
        EXPECT_EQ(game().task_of(member).target_id, near.id);
    }
    // The far one turns on the boss: the crew goes for him.
    game().set_in_combat(near, false);
    // Kept in a variable because the next call takes a pointer to it.
    const EntityRef boss = player();
    game().set_in_combat_with(far, &boss);
    tick();
    for (const EntityRef& member : refs(false))
        EXPECT_EQ(game().task_of(member).target_id, far.id);
    // A member already fighting him gets no new order.
    const EntityRef first = refs(false)[0];
    game().set_in_combat_with(first, &far);
    // Emptied so that the count below holds only the orders of the coming tick: one of the two
    // members is busy, the other gets his.
    game().clear_calls();
    tick();
    EXPECT_EQ(game().calls_named("task_go_to_entity").size(), 1u);
}

TEST_F(LedJobSite, AtUnloadThePlacedGuardsAndTheCrewAreDeleted) {
    led_op(kJewelryHeist, 3);
    set_up();
    {
        auto s = cell().borrow();
        // The job is copied out before the reset, which destroys the original; the clearing then
        // works on the copy while the state already has no job.
        LedJob job = *s->led_job;
        s->led_job.reset();
        EXPECT_TRUE(clear_led_job_site(ctx(), *s, job, true).empty());
    }
    const std::vector<EntityRef> peds = game().live(Kind::Ped);
    // Only the boss is left: with true, the crew is deleted along with the guards instead of
    // wandering off as after an ordinary end.
    ASSERT_EQ(peds.size(), 1u);
    EXPECT_EQ(peds[0].id, player().id);
    expect_nothing_left();
}

TEST_F(LedJobSite, GangMembersWhoTurnUpLaterJoinTheEnemies) {
    gang_member(160, 210);
    gang_member(170, 190);
    led_op(kGangBaseRaid, 2);
    set_up();
    // He arrives after the set-up has chosen its enemies, so only a later scan can find him.
    const EntityRef late = gang_member(150, 230);
    for (int i = 0; i < 6; ++i) // a rescan comes within five seconds
        tick();
    const std::vector<EntityRef> enemies = refs(true);
    ASSERT_EQ(enemies.size(), 3u);
    // Newcomers are added at the end, so the enemies already known keep their places in the list.
    EXPECT_EQ(enemies[2].id, late.id);
    EXPECT_EQ(blips_with_sprite(game_build::kEnemyBlipSprite), 3u);
    // The rescan looks at peds near the site, where the crew stands too; none of them may be taken
    // for an enemy.
    for (const EntityRef& member : refs(false))
        for (const EntityRef& e : enemies)
            EXPECT_NE(member.id, e.id);
}

// Two waits are open at once, the set-up's and the squad's, and there is no job yet that could own
// their models. Clearing must return both kinds of requests from the state alone.
TEST_F(LedJobSite, AtUnloadASetUpOrASquadStillWaitingGivesItsModelsBack) {
    led_op(kJewelryHeist, 2);
    cell().borrow()->soldiers[0].model = kStuckPedModel;
    tick();                                                 // the set-up waits for the model
    spawn_led_job_squad(ctx(), shared(), 40, 1, {1, 2}, 0); // and so does the squad
    play(300);
    EXPECT_GT(game().model_requests(), 0u);
    {
        auto s = cell().borrow();
        ASSERT_FALSE(s->led_job.has_value());
        // An empty job stands in for the one that never came about, so whatever is given back here
        // comes from the state.
        ormel::LedJob none;
        EXPECT_TRUE(clear_led_job_site(ctx(), *s, none, true).empty());
    }
    EXPECT_EQ(game().model_requests(), 0u);
}

} // namespace
