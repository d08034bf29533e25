// The 250 ms prompt task: the chat and stop prompts, the yes/no prompts of a crew
// request with their countdown, the help line in the chosen style, the crew's queued
// speech said with the talk state out of the mod's state, and the relationship fix.
#include "tests/unit/vellmark/controls/controls_world.h"
#include "ormel/game/entities/handles.h"
#include "ormel-rt/game_build/world.h"

namespace {

using namespace ormel;
using Text = standin::ScreenText;

class PromptTask : public ControlsWorld {
protected:
    std::vector<std::string> help_lines() {
        std::vector<std::string> out;
        for (const Text& t : game().screen_texts())
            if (t.kind == Text::Kind::Help)
                out.push_back(t.text);
        return out;
    }
};

TEST_F(PromptTask, TheYesPromptCountsDownTheFirstMinuteInStepsOfFive) {
    struct Row {
        u64 age_ms;
        std::optional<std::string> yes;
    };
    const Row rows[] = {
        {1, "Pay the lawyer ($2,500) 60s"},    {5001, "Pay the lawyer ($2,500) 55s"},
        {59000, "Pay the lawyer ($2,500) 5s"}, {59001, "Pay the lawyer ($2,500) 0s"},
        {60000, "Pay the lawyer ($2,500) 0s"}, {60001, std::nullopt},
    };
    for (const Row& row : rows) {
        CrewRequest r;
        r.kind = RequestKind::Lawyer;
        r.cost = 2500;
        r.created_ms = 7'200'000;
        EXPECT_EQ(request_yes_prompt(r, r.created_ms + row.age_ms), row.yes) << row.age_ms;
    }
    CrewRequest funeral;
    funeral.kind = RequestKind::FamilyBusiness;
    funeral.cost = 125000;
    funeral.created_ms = 9000; // a clock behind the request counts as no time passed
    EXPECT_EQ(request_yes_prompt(funeral, 8000), "Save the family shop ($125,000) 60s");
}

TEST_F(PromptTask, RequestPromptsComeUpOnceAndGoAfterTheFirstMinute) {
    open_request(1);
    const u64 at = now();
    EXPECT_EQ(prompts().due, at + 250);
    EXPECT_TRUE(cell().borrow_shared()->request_prompt_up);
    EXPECT_EQ(live_prompts(),
              (std::vector<std::string>{"ostrel_no: Say no", "ostrel_yes: Pay the lawyer ($2,500) 60s"}));
    EXPECT_EQ(logged("vellmark: request prompt up: yes Shown, no Shown"), 1u);
    prompts();
    EXPECT_EQ(logged("vellmark: request prompt up: yes Shown, no Shown"), 1u) << "logged the first time only";
    // 60,001 ms after the request the prompts are taken away; the request stays open.
    advance(60001 - 500 - 1);
    prompts();
    EXPECT_FALSE(cell().borrow_shared()->request_prompt_up);
    EXPECT_TRUE(live_prompts().empty());
    EXPECT_TRUE(cell().borrow_shared()->open_request.has_value());
}

TEST_F(PromptTask, ChatAndStopPromptsFollowTheirWindows) {
    ride_window(400);
    prompts();
    EXPECT_EQ(live_prompts(),
              (std::vector<std::string>{"ostrel_chat: Ask Marco what's new (3 left)", "ostrel_stop: Pull over & stop"}));
    cell().borrow()->talks_left = 0;
    prompts(); // the chat has no talks left; 500 ms: both windows closed by the next run
    EXPECT_EQ(live_prompts(), (std::vector<std::string>{"ostrel_stop: Pull over & stop"}));
    prompts();
    EXPECT_TRUE(live_prompts().empty());
}

TEST_F(PromptTask, TheHelpLineNamesTheChosenStyleWhileTheOtherDeviceIsUsed) {
    open_request(1);
    ride_window(10000);
    // Auto: never.
    prompts();
    EXPECT_TRUE(help_lines().empty());
    // PlayStation chosen, the keyboard used last.
    {
        auto s = cell().borrow();
        s->prompt_style = PromptStyleSetting::PlayStation;
    }
    prompts();
    const std::string ps = "(D-pad Right) Pay the lawyer ($2,500) 60s   (D-pad Left) Say no   (D-pad Down) Ask Marco "
                           "what's new (3 left)   (Square) Pull over & stop";
    EXPECT_EQ(help_lines(), std::vector<std::string>{ps});
    prompts(); // unchanged (the countdown still shows 60s): not shown again
    EXPECT_EQ(help_lines().size(), 1u);
    // The pad used: no line, nothing new shown, the old one runs out by itself.
    context().last_input_pad = true;
    prompts();
    EXPECT_EQ(help_lines().size(), 1u);
    EXPECT_EQ(cell().borrow_shared()->prompt_text, "");
    // Keyboard chosen while the pad is used: the keys in brackets.
    cell().borrow()->prompt_style = PromptStyleSetting::Keyboard;
    cell().borrow()->open_request.reset();
    prompts();
    EXPECT_EQ(help_lines().back(), "[K] Ask Marco what's new (3 left)   [Space] Pull over & stop");
    // Xbox names the pull-over button X.
    context().last_input_pad = false;
    cell().borrow()->prompt_style = PromptStyleSetting::Xbox;
    prompts();
    EXPECT_EQ(help_lines().back(), "(D-pad Down) Ask Marco what's new (3 left)   (X) Pull over & stop");
}

TEST_F(PromptTask, QueuedSpeechIsSaidOutsideTheStateAndTheRestPutBack) {
    const standin::EntityRef rico = crew_ped(player_at());
    const standin::EntityRef gone = crew_ped(player_at());
    const Handle rico_h = handle(rico);
    const Handle gone_h = handle(gone);
    {
        auto s = cell().borrow();
        const auto line = [](const Handle& who, std::string name, std::string text) {
            QueuedLine l;
            l.speaker = who;
            l.speaker_name = std::move(name);
            l.text = std::move(text);
            l.distance_check = true;
            return l;
        };
        s->talk.speech_queue = {line(gone_h, "Kilo", "First."), line(gone_h, "Kilo", "Second."),
                                line(rico_h, "Rico", "Here."), line(rico_h, "Rico", "Still here.")};
        s->talk.last_job = last_job_result::kWon; // a member the pump never touches
    }
    game().remove(gone);
    prompts();
    auto s = cell().borrow_shared();
    EXPECT_EQ(logged("vellmark: cancelled queued driver dialogue for Kilo (removed or > 30 m away)"), 1u);
    EXPECT_EQ(logged("vellmark: speech [Rico] Here."), 1u) << "the next line tried in the same run";
    ASSERT_EQ(s->talk.speech_queue.size(), 1u);
    EXPECT_EQ(s->talk.speech_queue[0].text, "Still here.");
    EXPECT_EQ(s->talk.speaker, rico_h);
    EXPECT_GT(s->talk.busy_until_ms, now() - 250);
    EXPECT_EQ(s->talk.last_job, last_job_result::kWon);
}

TEST_F(PromptTask, CrewPedsAreBroughtBackToTheBossesSide) {
    const standin::EntityRef driver = crew_ped(player_at());
    game().know_group(0x11112222);
    game().set_ped_group(driver, 0x11112222);
    {
        auto s = cell().borrow();
        CalledVehicle v;
        v.driver = handle(driver);
        s->vehicles.push_back(v);
    }
    prompts();
    EXPECT_EQ(game().group_of(driver), game_build::kPlayerGroup);
}

} // namespace
