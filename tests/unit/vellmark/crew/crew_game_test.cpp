// The first crew in the stand-in game: the recruit scan over the peds near the boss, the
// second scan that recruits, the squad dispatch with the world's checks, and a finished
// job resolved, paid and told by the mod tick.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel/events/speech_request.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/core/draws.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/tick/mod_tick.h"

namespace {

using namespace ormel;
using Text = standin::ScreenText;

constexpr std::uint32_t kCashItem = 0x7C407083;
constexpr u64 kBossModel = 0xFBF1DAE41545B75D;
constexpr u64 kRefusedModel = 0x38F72C4759165F35;
constexpr u64 kGangModel = 0x724ABB11BF7F968F;
constexpr std::uint32_t kGangGroup = 0x11223344;

// Each test gets a new game, context and mod state, with the save counter at zero. Helpers place
// peds along the x axis from the boss, so the offset given is also the distance in metres.
class CrewGame : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        standin::GameOptions options;
        options.model_info_capacity = 32;
        make_game(options);
        standin::GameImports::install();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        set_link_pointer();
        // Hours after boot, as the real clock is.
        advance(5 * 3600 * 1000);
        player_ = game().spawn(standin::Kind::Ped, {{100, 200, 10}});
        game().set_player(&player_);
        game().add_item(kCashItem, 0x11111111);
        context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
        state_ = SharedModState::create();
        testing_only::reset_mod_state_saves();
    }
    // The mod state and context are dropped before the base fixture takes the game down.
    void TearDown() override {
        state_.reset();
        context_.reset();
        GameWorld::TearDown();
    }
    // Reads the clock at each call, so a context made after advance() carries the new time.
    CallCtx ctx() { return CallCtx{*context_, now_ms()}; }
    ModStateCell& cell() { return state_->cell(); }

    // A ped at the offset from the boss whose draw has the tier.
    standin::EntityRef civilian(float dx, u8 tier, bool indoors = false) {
        standin::EntityRef e = game().spawn(standin::Kind::Ped, {{100 + dx, 200, 10}});
        const Handle h = script_handle(ped(e)).value();
        // The draw depends on model and handle, and the handle is settled by the spawn, so the
        // model is what can be varied. Starting 0x100 apart per entity id keeps the searches of
        // different peds from beginning at the same model.
        u64 model = 0x5000 + e.id * 0x100;
        while (is_refused_model(model) || generate_prospect(model, h.words[0] ^ h.words[1], indoors, false).tier != tier)
            ++model;
        game().add_model({model, standin::ModelKind::Ped, 2, true});
        game().set_model(e, model);
        // The tier was searched with the indoor flag, so the ped must really stand in an interior
        // or the scan would draw someone else.
        if (indoors)
            game().set_interior(e, 7);
        return e;
    }
    // For peds whose exact model is the point; no tier is searched for.
    standin::EntityRef with_model(float dx, u64 model) {
        standin::EntityRef e = game().spawn(standin::Kind::Ped, {{100 + dx, 200, 10}});
        game().add_model({model, standin::ModelKind::Ped, 2, true});
        game().set_model(e, model);
        return e;
    }
    // Repeats the scan's draw for a ped who is outdoors and male. For an indoor ped or a woman,
    // the flags differ and generate_prospect must be called directly.
    Prospect drawn(const standin::EntityRef& e) {
        const Handle h = script_handle(ped(e)).value();
        return generate_prospect(game().model_of(e), h.words[0] ^ h.words[1], false, false);
    }
    std::vector<Text> texts(Text::Kind kind) {
        std::vector<Text> out;
        for (const Text& t : game().screen_texts())
            if (t.kind == kind)
                out.push_back(t);
        return out;
    }
    // The newest text of the kind, or an empty string if none was shown, so a missing text fails
    // the comparison and does not crash.
    std::string last(Text::Kind kind) {
        std::vector<Text> t = texts(kind);
        return t.empty() ? std::string() : t.back().text;
    }
    bool logged(std::string_view line) {
        std::vector<std::string> log = log_messages(host());
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    void add_soldiers(usize n) {
        auto s = cell().borrow();
        for (usize i = 0; i < n; ++i) {
            Soldier x;
            // Ids come from the state's own counter, so on a fresh state the first soldier has id
            // 1 at position 0, which later tests rely on.
            x.id = s->next_id++;
            x.name = format("Rico-{}", 10 + i);
            x.cmb = x.stl = x.drv = 9;
            x.cut = 15;
            s->soldiers.push_back(x);
        }
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void tick() { ASSERT_FALSE(tick_world(ctx(), cell()).error.has_value()); }

    standin::EntityRef player_;
    std::unique_ptr<ModCell> context_;
    std::optional<SharedModState> state_;
};

TEST_F(CrewGame, TheScanPassesByWhoCannotJoinAndTheSecondScanRecruits) {
    // These two are the only ones who qualify: the five at 1 to 5 m are ruled out by kind,
    // partner, health or model, and the manager at 12.5 m by distance.
    const standin::EntityRef near = civilian(6, prospect_tier::kSoldier);
    const standin::EntityRef edge = civilian(12, prospect_tier::kSoldier);
    // Nearer than both, and never a prospect.
    const standin::EntityRef animal = civilian(1, prospect_tier::kSoldier);
    game().set_animal(animal, true);
    const standin::EntityRef partner = civilian(2, prospect_tier::kSoldier);
    game().set_partner(&partner);
    const standin::EntityRef dead = civilian(3, prospect_tier::kSoldier);
    game().set_health(dead, 0, 100);
    (void)with_model(4, kRefusedModel);
    (void)with_model(5, kBossModel);
    (void)civilian(12.5f, prospect_tier::kManager);

    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    const Prospect best = drawn(near);
    {
        // Sorted by distance, with the limit included: 12 m is in.
        auto s = cell().borrow_shared();
        ASSERT_EQ(s->prospects.size(), 2u);
        EXPECT_EQ(s->prospects[0].ped, script_handle(ped(near)).value());
        EXPECT_EQ(s->prospects[1].ped, script_handle(ped(edge)).value());
        EXPECT_EQ(s->prospects[1].distance_m, 12u);
    }
    EXPECT_EQ(texts(Text::Kind::Subtitle).back(),
              (Text{Text::Kind::Subtitle,
                    format("Scan (6m): [Willing Soldier] {} | CMB {} STL {} DRV {} | Cut {}% - scan again to recruit",
                           best.name, best.cmb, best.stl, best.drv, best.cut),
                    5000, 0}));

    advance(15000); // the last millisecond of the window
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    const std::string joined = format("Recruited {} (CMB {} STL {} DRV {} | Cut {}%) - following you", best.name,
                                      best.cmb, best.stl, best.drv, best.cut);
    EXPECT_EQ(last(Text::Kind::Subtitle), joined);
    EXPECT_TRUE(logged(format("vellmark: {}", joined)));
    // Both scans together saved once: listing prospects is not saved, recruiting is.
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    {
        auto s = cell().borrow_shared();
        ASSERT_EQ(s->soldiers.size(), 1u);
        EXPECT_EQ(s->soldiers[0].name, best.name);
        EXPECT_EQ(s->soldiers[0].model, game().model_of(near));
        EXPECT_EQ(s->ops_log.front(), format("[RECRUIT] +Soldier {}", best.name));
        ASSERT_EQ(s->followers.size(), 1u);
        EXPECT_EQ(s->followers[0].ped, script_handle(ped(near)).value());
        EXPECT_TRUE(s->soldiers[0].status.is(SoldierStatus::Kind::StreetBackup));
    }
    // The recruit follows, and is not scanned again.
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    auto s = cell().borrow_shared();
    ASSERT_EQ(s->prospects.size(), 1u);
    EXPECT_EQ(s->prospects[0].ped, script_handle(ped(edge)).value());
    // This third scan offers the ped at 12 m but does not take him, because it is the first scan
    // in which he is the nearest.
    EXPECT_EQ(s->soldiers.size(), 1u);
}

TEST_F(CrewGame, TwoScansBesideAPedTheModHoldsNeverRecruitHim) {
    // Each way the mod holds a ped standing 3 m from the boss, a willing soldier by his draw.
    const struct {
        const char* name;
        void (*hold)(ModState&, const Handle&);
    } cases[] = {
        {"a led job's crew member",
         [](ModState& s, const Handle& h) {
             s.led_job.emplace();
             s.led_job->crew.push_back({4, h});
         }},
        {"a led job's guard",
         [](ModState& s, const Handle& h) {
             s.led_job.emplace();
             s.led_job->enemies.push_back(h);
         }},
        {"a called vehicle's driver",
         [](ModState& s, const Handle& h) {
             CalledVehicle v;
             v.driver = h;
             s.vehicles.push_back(v);
         }},
        {"a manager riding to the meeting",
         [](ModState& s, const Handle& h) {
             s.meeting.emplace();
             s.meeting->seated.push_back({"Mgr Vance-21", h});
         }},
        {"the meeting's driver",
         [](ModState& s, const Handle& h) {
             s.meeting.emplace();
             s.meeting->driver = h;
         }},
        {"a manager's ped",
         [](ModState& s, const Handle& h) {
             s.spawned_soldiers.push_back({9, h});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const standin::EntityRef held = civilian(3, prospect_tier::kSoldier);
        // The borrow is a temporary that ends with this statement, before the scan uses the cell.
        c.hold(*cell().borrow(), script_handle(ped(held)).value());
        // Two scans are needed, since one alone would not recruit a free ped either.
        for (int scan = 0; scan < 2; ++scan) {
            ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
            EXPECT_EQ(last(Text::Kind::Notification), "Scan: No eligible civilian NPCs within 12m.");
            advance(1000);
        }
        auto s = cell().borrow();
        EXPECT_TRUE(s->prospects.empty());
        EXPECT_TRUE(s->soldiers.empty());
        EXPECT_TRUE(s->followers.empty());
        *s = ModState{};
        // Without this the old ped would stand 3 m away in the next case, no longer held by the
        // emptied state.
        game().remove(held);
    }
}

TEST_F(CrewGame, AnIndoorManagerJoinsWithRepOnceAndNoPlayerIsNotInGame) {
    const standin::EntityRef manager = civilian(3, prospect_tier::kManager, true);
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    // The second scan tries to recruit and is refused for lack of Rep; the manager stays on offer.
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    // drawn() assumes a ped outdoors, so the draw is repeated here with the indoor flag set.
    const Prospect p = generate_prospect(
        game().model_of(manager),
        script_handle(ped(manager)).value().words[0] ^ script_handle(ped(manager)).value().words[1], true, false);
    EXPECT_EQ(last(Text::Kind::Notification), format("{} requires 250 Rep to recruit (you have 0 Rep).", p.name));
    EXPECT_TRUE(cell().borrow_shared()->managers.empty());

    // Exactly the required amount, which is enough. The clock has not moved, so the next scan
    // still follows up the earlier one.
    cell().borrow()->rep = 250;
    register_crew_speech_style(ctx(), 1);
    // Cleared so that the speech counted below can only come from the recruiting scan.
    context_->borrow()->local_events.clear();
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    EXPECT_EQ(last(Text::Kind::Subtitle),
              format("Recruited Operations Manager {} (Cut {}%). Give them a job or make them your Recruiter on the "
                     "Managers page.",
                     p.name, p.cut));
    // His first words, over his own ped under his name, drawn by the clock.
    {
        const std::string first[] = {"You won't regret this, boss.", "I'll keep the money moving.",
                                     "Let's build something, boss."};
        std::vector<SpeechRequest> said;
        // Events that do not decode, or are not speech requests, are passed over.
        for (const LocalEvent& e : context_->borrow()->local_events)
            if (std::optional<std::vector<EventValue>> v = decode_event_payload(e.payload))
                if (std::optional<SpeechRequest> r = speech_request_of(*v))
                    said.push_back(*r);
        ASSERT_EQ(said.size(), 1u);
        // The line is picked by the time, which has not advanced since the scan, so now_ms() gives
        // the same pick here.
        EXPECT_EQ(said[0].text, first[mix(now_ms()) % 3]);
        EXPECT_EQ(said[0].speaker, p.name);
        // Speech uses the pool handle, while the state keeps the script handle, as the check after
        // this block shows.
        EXPECT_EQ(said[0].handle, game().pool_handle(manager));
        EXPECT_EQ(said[0].priority, 2);
        EXPECT_EQ(said[0].mode, 0);
    }
    EXPECT_EQ(cell().borrow_shared()->spawned_soldiers,
              (std::vector<SpawnedSoldier>{{1, script_handle(ped(manager)).value()}}));
    // The manager stays standing there and is never offered again.
    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    EXPECT_EQ(last(Text::Kind::Notification), "Scan: No eligible civilian NPCs within 12m.");
    EXPECT_TRUE(cell().borrow_shared()->prospects.empty());

    game().set_player(nullptr);
    // A missing player is an error, unlike a scan that finds nobody, which succeeds with a
    // notification.
    EXPECT_EQ(scan_for_recruits(ctx(), cell(), true).error(), Error::not_in_game());
}

TEST_F(CrewGame, ADispatchedJobIsResolvedAndPaidOnceTheClockPassesItsEnd) {
    add_soldiers(3);
    {
        auto s = cell().borrow();
        s->dispatch_kind = 1;   // Jewelry Heist
        s->dispatch_target = 3; // Starfish Island Estates
    }
    game().set_clock(8, 0);
    tick(); // the job clock takes the game's time
    dispatch_squad(ctx(), *state_);
    u64 end = 0;
    {
        auto s = cell().borrow_shared();
        ASSERT_EQ(s->active_ops.size(), 1u);
        // Two of the three free soldiers go, taken from the front of the roster; the third shows
        // what happens to someone left out.
        EXPECT_EQ(s->active_ops[0].crew, (std::vector<u32>{1, 2}));
        end = s->active_ops[0].end_min;
        EXPECT_EQ(end - s->game_minutes, 194u); // 741 m: 14 minutes of trip, 180 on site
        EXPECT_TRUE(s->soldiers[0].status.is(SoldierStatus::Kind::OnMission));
        EXPECT_TRUE(s->soldiers[2].status.is(SoldierStatus::Kind::Available));
    }
    const std::string sent = "Ostrel: 2 soldier(s) off to Jewelry Heist @ Starfish Island Estates (0.7 km). Back in "
                             "about 3h 14m game time; loot goes to Black Market Broker.";
    EXPECT_EQ(texts(Text::Kind::Subtitle).back(), (Text{Text::Kind::Subtitle, sent, 6000, 0}));
    EXPECT_TRUE(logged(format("vellmark: {}", sent)));
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);

    game().set_clock(11, 13); // a minute short
    tick();
    EXPECT_EQ(cell().borrow_shared()->active_ops.size(), 1u);
    // 8:00 plus 194 minutes is 11:14, and reaching the end minute is enough.
    game().set_clock(11, 14);
    tick();
    auto s = cell().borrow_shared();
    EXPECT_TRUE(s->active_ops.empty());
    EXPECT_EQ(s->total_ops, 1u);
    // The checks after this hold only for a won job, so a loss stops the test here and prints the
    // log line that tells why.
    ASSERT_EQ(s->successful_ops, 1u) << s->ops_log.front();
    EXPECT_EQ(s->rep, 45u);
    for (usize i = 0; i < 2; ++i) {
        EXPECT_TRUE(s->soldiers[i].status.is(SoldierStatus::Kind::Available));
        EXPECT_EQ(s->soldiers[i].jobs, 1u);
    }
    EXPECT_EQ(s->soldiers[2].jobs, 0u);
    // The boss share filled the wallet's room for job money, the rest went to the Safe.
    const std::int32_t wallet = game().item_count(player_, kCashItem);
    // No money may be lost in the split: wallet and Safe together equal what was earned. The
    // wallet takes 20000 and the Safe the remainder.
    EXPECT_EQ(static_cast<u64>(wallet) + s->safe, s->total_earned);
    EXPECT_EQ(wallet, 20000);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // drawn amounts open.
    EXPECT_EQ(s->ops_log.front().rfind("SUCCESS Jewelry Heist: score $", 0), 0u);
    EXPECT_EQ(last(Text::Kind::Subtitle).rfind("Ostrel JOB DONE: Jewelry Heist @ Starfish Island Estates! Score $", 0),
              0u);
    EXPECT_NE(last(Text::Kind::Subtitle).find(format(" Wallet full: $20,000 to you, ")), std::string::npos);
    EXPECT_EQ(last(Text::Kind::Notification).rfind("Crew paid $", 0), 0u);
    // One save for the dispatch and one for the outcome; the ticks that resolved nothing added
    // none.
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
}

TEST_F(CrewGame, AWaypointRaidGoesWhereTheGangIsAndNeverOutOnTheWater) {
    add_soldiers(2);
    // Ground lies up to x = 1000 and water beyond it, so the first waypoint at x = 1500 is wet and
    // the second at x = 400 is dry.
    game().add_ground({-1000, -1000, 1000, 1000, 10});
    game().add_water({1000, -1000, 3000, 1000, 1});
    game().know_group(kGangGroup);
    game().add_model({kGangModel, standin::ModelKind::Ped, 2, true});
    // Two gang members stand 20 and 40 m from the second waypoint, which gives the raid something
    // to hit.
    for (float dy : {20.0f, 40.0f}) {
        standin::EntityRef g = game().spawn(standin::Kind::Ped, {{400, 300 + dy, 10}});
        game().set_model(g, kGangModel);
        game().set_ped_group(g, kGangGroup);
    }
    cell().borrow()->dispatch_kind = 0; // Gang Base Raid to the waypoint

    game().set_waypoint_raw(1500, 0, 1, 1);
    dispatch_squad(ctx(), *state_);
    const std::string water = "Your waypoint is out on the water: there is nothing there for a crew to hit.";
    EXPECT_EQ(last(Text::Kind::Subtitle), water);
    EXPECT_EQ(last(Text::Kind::Notification), format("Gang Base Raid not sent. {}", water));
    // The log line adds the job and target that the on-screen texts leave out or shorten.
    EXPECT_TRUE(logged(format("vellmark: dispatch refused: Gang Base Raid -> Waypoint (1500, 0): {}", water)));
    EXPECT_TRUE(cell().borrow_shared()->active_ops.empty());

    game().set_waypoint_raw(400, 300, 1, 1);
    dispatch_squad(ctx(), *state_);
    auto s = cell().borrow_shared();
    ASSERT_EQ(s->active_ops.size(), 1u);
    EXPECT_EQ(s->active_ops[0].target, "Waypoint (400, 300)");
    // A raid that goes out also records the place as a hangout and the group of the gang found
    // there.
    EXPECT_EQ(s->hangouts, (std::vector<MapPoint>{{400, 300}}));
    EXPECT_EQ(s->gang_groups, (std::vector<u32>{kGangGroup}));
    // The refused dispatch saved nothing; this one save belongs to the raid.
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
}

TEST_F(CrewGame, TheScanMeasuresInThreeDimensionsAndDrawsBySex) {
    // 5 m away on the ground, 11 m up: 12.08 m in a straight line.
    const standin::EntityRef above = civilian(5, prospect_tier::kSoldier);
    // Measured on the map alone he would be 5 m away, nearer than the woman, and would be listed.
    ASSERT_TRUE(set_ped_position(ped(above), {105, 200, 21}).is_ok());
    // A woman's model: her draw is a woman's.
    const standin::EntityRef woman = game().spawn(standin::Kind::Ped, {{106, 200, 10}});
    const Handle h = script_handle(ped(woman)).value();
    u64 model = 0x7000;
    const u64 seed = h.words[0] ^ h.words[1];
    // The search also asks for a name that differs between the two draws. Otherwise a scan that
    // used the wrong sex could still give the expected name.
    while (is_refused_model(model) || generate_prospect(model, seed, false, true).tier != prospect_tier::kSoldier ||
           generate_prospect(model, seed, false, true).name == generate_prospect(model, seed, false, false).name)
        ++model;
    standin::ModelSpec spec{model, standin::ModelKind::Ped, 2, true};
    spec.gender = game_build::kGenderFemaleWords[0];
    game().add_model(spec);
    game().set_model(woman, model);

    ASSERT_TRUE(scan_for_recruits(ctx(), cell(), true).is_ok());
    auto s = cell().borrow_shared();
    ASSERT_EQ(s->prospects.size(), 1u);
    const Prospect expected = generate_prospect(model, seed, false, true);
    EXPECT_EQ(s->prospects[0].ped, h);
    EXPECT_EQ(s->prospects[0].name, expected.name);
    EXPECT_EQ(s->prospects[0].cut, expected.cut);
}

TEST_F(CrewGame, ALedJobTheBossNeverReachedLosesItsBlipAndIsToldEvenWhenItVanishes) {
    add_soldiers(2);
    game().set_clock(8, 0);
    tick();
    u32 blip = 0;
    {
        auto s = cell().borrow();
        ActiveOp op;
        op.kind = 1;
        op.target = "Starfish Island Estates";
        op.led = true;
        // The roster holds ids 1 and 2, so nobody of this crew is left to be resolved.
        op.crew = {7, 8}; // dismissed since
        op.start_min = s->game_minutes;
        op.end_min = s->game_minutes + 10;
        blip = add_blip(0x1857A152, {400, 300, 10}).value();
        op.blip = blip;
        s->active_ops.push_back(op);
    }
    // Compared as a difference, so that saves made before this point do not matter.
    const usize saves = testing_only::mod_state_saves();
    game().set_clock(8, 10);
    tick();
    for (const standin::BlipView& b : game().blips())
        EXPECT_NE(b.id, blip);
    // The boss is told although the op itself leaves no result, counter or save behind.
    EXPECT_EQ(last(Text::Kind::Notification), "You didn't make it to the Jewelry Heist: your crew went in without you.");
    auto s = cell().borrow_shared();
    EXPECT_TRUE(s->active_ops.empty());
    EXPECT_EQ(s->total_ops, 0u); // it vanished without an outcome
    EXPECT_EQ(testing_only::mod_state_saves(), saves);
}

TEST_F(CrewGame, TwoJobsEndingTogetherAreResolvedOnTwoTicksInListOrder) {
    add_soldiers(2);
    game().set_clock(8, 0);
    tick();
    {
        auto s = cell().borrow();
        // Ids match the kinds, so soldier 1 is on job 1 and soldier 2 on job 2. Both ops end in
        // the same minute, and the list order is the only thing that ranks them.
        for (u8 kind : {u8{1}, u8{2}}) {
            ActiveOp op;
            op.kind = kind;
            op.target = "Starfish Island Estates";
            op.crew = {kind}; // Rico-10, then Rico-11
            op.start_min = s->game_minutes;
            op.end_min = s->game_minutes + 5;
            s->active_ops.push_back(op);
            s->soldiers[kind - 1].status = SoldierStatus::on_mission(op.end_min);
        }
    }
    game().set_clock(8, 5);
    tick();
    {
        auto s = cell().borrow_shared();
        ASSERT_EQ(s->active_ops.size(), 1u);
        // One tick resolves one op: the first in the list is done and the second waits, although
        // it is due as well.
        EXPECT_EQ(s->active_ops[0].kind, 2u);
        // The leading text depends on the outcome, so only the job's name is looked for.
        EXPECT_NE(s->ops_log.front().find(" Jewelry Heist"), std::string::npos) << s->ops_log.front();
    }
    // The clock stays at 8:05; a further tick is enough to resolve the op left over.
    tick();
    auto s = cell().borrow_shared();
    EXPECT_TRUE(s->active_ops.empty());
    EXPECT_EQ(s->total_ops, 2u);
    EXPECT_NE(s->ops_log.front().find(" Armored Convoy Hit"), std::string::npos) << s->ops_log.front();
}

} // namespace
