// The crew talk the mod calls: a finished job told by its manager in person or by its
// lead over the boss, and the job's message shown as a notification only when a line
// was really said (else the subtitle stands in for it).
#include <string>
#include <vector>

#include "tests/unit/vellmark/talk/talk_fixture.h"
#include "vellmark/core/draws.h"
#include "vellmark/jobs/finished_job.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/talk/crew_lines.h"
#include "vellmark/tick/tick_steps.h"

namespace {

using namespace ormel;
using Text = standin::ScreenText;

constexpr u32 kManagerId = 7;

class TalkServices : public TalkWorld {
protected:
    void SetUp() override {
        TalkWorld::SetUp();
        manager_ = crew_ped({110, 200, 10}); // 10 m from the boss
        state.speech = true;
        state.spawned_soldiers.push_back({kManagerId, handle(manager_)});
    }
    // A won Jewelry Heist of Rico and Dre, run by the manager Marco.
    ResolvedJob managers_job() {
        ResolvedJob job;
        job.op.kind = 1;
        job.op.manager = kManagerId;
        job.manager_name = "Marco";
        job.outcome.success = true;
        for (u32 id : {1u, 2u}) {
            Soldier s;
            s.id = id;
            s.name = id == 1 ? "Rico" : "Dre";
            job.crew.push_back(s);
        }
        job.lead = 1;
        return job;
    }
    bool report(const ResolvedJob& job) { return report_finished_job(CallCtx{context(), now()}, state, job); }

    standin::EntityRef manager_;
    ModState state;
};

TEST_F(TalkServices, TheManagerNearTheBossTellsHowHisJobWent) {
    struct Case {
        bool won;
        std::vector<std::string> jailed;
        std::vector<std::string> killed;
        const char* text;
    };
    const Case cases[] = {
        {true, {}, {}, "The jewelry heist came through, boss."},
        {false, {"Rico (1500)", "Dre (900)"}, {}, "Boss, can we talk? Rico got locked up."},
        {false, {"Rico (1500)"}, {"Dre"}, "Boss, can we talk? We lost 1 on the jewelry heist."},
        {false, {}, {}, "Boss, can we talk? The jewelry heist went bad."},
    };
    for (const Case& c : cases) {
        ResolvedJob job = managers_job();
        job.outcome.success = c.won;
        job.jailed = c.jailed;
        job.killed = c.killed;
        wait(10);
        ASSERT_TRUE(report(job)) << c.text;
        const std::vector<SpeechRequest> out = said();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].text, c.text);
        EXPECT_EQ(out[0].speaker, "Marco");
        EXPECT_EQ(out[0].handle, game().pool_handle(manager_)); // over the manager, not the boss
        EXPECT_EQ(out[0].priority, c.won ? 2 : 3);
        EXPECT_EQ(out[0].mode, 0);
    }
    EXPECT_EQ(state.talk.spoken, 4u);
}

TEST_F(TalkServices, AManagersJobIsToldByNobodyElse) {
    const char* const cases[] = {"the manager 20.5 m away", "the manager dead", "the manager's ped gone",
                                 "the manager left the roster", "crew speech off"};
    for (int c = 0; c < 5; ++c) {
        state = ModState{};
        state.speech = true;
        manager_ = crew_ped({110, 200, 10});
        // A member of the crew by the boss does not speak for the manager.
        const standin::EntityRef rico = crew_ped({101, 200, 10});
        state.spawned_soldiers = {{1, handle(rico)}, {kManagerId, handle(manager_)}};
        ResolvedJob job = managers_job();
        switch (c) {
        case 0: move_to(manager_, {120.5f, 200, 10}); break;
        case 1: game().set_health(manager_, 0, 100); break;
        case 2: game().remove(manager_); break;
        case 3: job.manager_name.reset(); break;
        default: state.speech = false;
        }
        EXPECT_FALSE(report(job)) << cases[c];
        EXPECT_TRUE(said().empty()) << cases[c];
    }
}

TEST_F(TalkServices, ACrewJobIsToldByItsLeadOverTheBoss) {
    ResolvedJob job = managers_job();
    job.op.manager.reset();
    job.manager_name.reset();
    job.outcome.success = false;
    job.jailed = {"Rico (1500)"};
    ASSERT_TRUE(report(job));
    const std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    // The crew-jailed pair, drawn by the clock and the name's three characters.
    const std::string jailed[] = {"Some of ours got pinched, boss.", "Cops grabbed a couple of ours, boss."};
    EXPECT_EQ(out[0].text, jailed[mix(now() ^ 3) % 2]);
    EXPECT_EQ(out[0].speaker, "Dre");
    EXPECT_EQ(out[0].handle, pool_handle_of_player());
    EXPECT_EQ(out[0].mode, 2);

    // Without a boss there is nobody to say it over.
    game().set_player(nullptr);
    EXPECT_FALSE(report(job));
    EXPECT_TRUE(said().empty());
}

// The mod tick's step: the manager's line said, the message is a notification; nobody
// to say it, the message is the subtitle.
TEST_F(TalkServices, TheJobMessageIsANotificationOnlyWhenTheReportWasSaid) {
    for (bool manager_near : {true, false}) {
        manager_ = crew_ped({manager_near ? 110.0f : 130.0f, 200, 10});
        SharedModState shared = SharedModState::create();
        {
            auto s = shared.cell().borrow();
            s->notify = notify_mode::kEverything;
            s->spawned_soldiers = {{kManagerId, handle(manager_)}};
            Manager m;
            m.id = kManagerId;
            m.name = "Marco";
            s->managers.push_back(m);
            Soldier rico;
            rico.id = 1;
            rico.name = "Rico";
            rico.cmb = rico.stl = rico.drv = 9;
            rico.status = SoldierStatus::on_mission(100);
            s->soldiers.push_back(rico);
            ActiveOp op;
            op.kind = 1;
            op.target = "Starfish Island Estates";
            op.manager = kManagerId;
            op.start_min = 0;
            op.end_min = 100;
            op.crew = {1};
            s->active_ops.push_back(op);
            s->game_minutes = 100;
        }
        const usize shown_before = game().screen_texts().size();
        finished_job_step(CallCtx{context(), now()}, shared.cell());
        const std::vector<SpeechRequest> out = said();
        std::vector<Text> messages;
        for (usize i = shown_before; i < game().screen_texts().size(); ++i)
            if (game().screen_texts()[i].text.rfind("Ostrel [Marco] ", 0) == 0)
                messages.push_back(game().screen_texts()[i]);
        ASSERT_EQ(messages.size(), 1u) << manager_near;
        EXPECT_EQ(messages[0].kind, manager_near ? Text::Kind::Notification : Text::Kind::Subtitle);
        ASSERT_EQ(out.size(), manager_near ? 1u : 0u);
        if (manager_near) {
            EXPECT_EQ(out[0].speaker, "Marco");
        }
    }
}

} // namespace
