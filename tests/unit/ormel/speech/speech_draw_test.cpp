// The speech phase drawing the board in the running framework: bubbles and subtitles
// as the stand-in's speech movie took them, fades, modes, the line of sight, hiding,
// the fallback to the game's subtitles, and unload.
#include "tests/unit/ormel/speech/speech_draw_fixture.h"

#include <functional>

#include "ormel-rt/bus/words.h"
#include "ormel/game/entities/entity_writes.h"

namespace {

using namespace ormel;

using SpeechDrawing = SpeechDrawWorld;

TEST_F(SpeechDrawing, ALineIsDrawnOverTheHeadAndAnEmptyBoardSendsOneEmptyFrame) {
    const auto rico = talker(0, 5);
    ticks(160);
    EXPECT_TRUE(frames().empty()); // nothing said, nothing sent
    say(rico, "Get  in the\tcar.", 1, 0, "Rico");
    ticks(400);
    const std::string name = speech_scene_name(ORMEL_LINK.mod_index(), 0);
    ASSERT_NE(scene_info(name), nullptr);
    EXPECT_EQ(scene_info(name)->movie_id, speech_movie_id_base(ORMEL_LINK.mod_index()));
    EXPECT_TRUE(logged("speech: movie loaded (this mod draws every mod's speech lines)"));
    EXPECT_TRUE(logged_starting("speech: movie ready (set up: Str(\"speech movie 1;"));
    EXPECT_TRUE(logged("speech: drawing 1 line(s)"));
    // 5 m ahead, at the screen's centre; the box's bottom centre above the head.
    EXPECT_EQ(last_frame(), "b\t960\t540\t100\t100\t10470378\t168\t70\t22\tRico\tGet in the car.");
    // Nothing changes: nothing is sent.
    const usize sent = frames().size();
    ticks(500);
    EXPECT_EQ(frames().size(), sent);
    // The line ends: one empty frame, then nothing.
    ticks(4000);
    EXPECT_EQ(last_frame(), "");
    const usize after = frames().size();
    ticks(1000);
    EXPECT_EQ(frames().size(), after);
}

TEST_F(SpeechDrawing, DistanceFadesAndSizes) {
    const auto ped = talker(0, 5);
    say(ped, "Over here!");
    struct Step {
        float distance;
        std::string alpha, size; // empty: not drawn
    };
    // The visibility follows at 0.004 a millisecond; 300 ms lets it settle.
    const Step steps[] = {{5, "100", "100"}, {10, "100", "90"}, {18, "100", "75"}, {22.5f, "50", "75"}, {26, "", ""}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.distance);
        ASSERT_TRUE(set_ped_position(ped_of(ped), {0, s.distance, kFeet}).is_ok());
        const u32 far_before = state().speech_draw.skipped_far;
        ticks(300);
        const auto lines = lines_of(last_frame());
        if (s.alpha.empty()) {
            EXPECT_TRUE(lines.empty());
            EXPECT_GT(state().speech_draw.skipped_far, far_before);
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0][4], s.alpha);
            EXPECT_EQ(lines[0][3], s.size);
        }
    }
}

TEST_F(SpeechDrawing, ModesAreChosenOncePerLine) {
    struct Case {
        u8 setting, line_mode, priority;
        bool behind_wall;
        std::string kind; // 'b', 's' or empty for hidden
    };
    const Case cases[] = {
        {0, 0, 1, false, "b"}, {0, 0, 1, true, "s"}, {0, 0, 0, true, ""},   {0, 2, 0, false, "s"}, {0, 1, 1, true, ""},
        {2, 0, 0, false, "s"}, {2, 0, 0, true, ""},  {1, 2, 3, false, "b"}, {1, 0, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.setting} << " " << int{c.line_mode} << " " << int{c.priority} << " "
                                        << c.behind_wall);
        state().settings.speech_mode = c.setting;
        if (c.behind_wall)
            game().add_wall({{-3, 3, 0}, {3, 3.5f, 4}});
        const auto ped = talker(0, 6);
        say(ped, "Can you hear me?", c.priority, c.line_mode);
        ticks(300);
        const auto lines = lines_of(last_frame());
        if (c.kind.empty()) {
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(logged_starting(format("speech: ped {:#x} line shown as Hidden", ped.object)));
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0][0], c.kind);
        }
        game().clear_walls();
        game().remove(ped);
        ticks(100);
        state().speech.board.last_ambient_start.reset(); // no gap between the cases' ambient lines
    }
}

TEST_F(SpeechDrawing, TheEightNearestOfTwelveAndNothingSentWhileNothingChanges) {
    std::vector<standin::EntityRef> peds;
    for (int i = 0; i < 12; ++i) {
        peds.push_back(talker(static_cast<float>(i % 4) - 1.5f, 4.0f + static_cast<float>(i)));
        say(peds.back(), format("Line number {}", i));
    }
    // Two line-of-sight probes a frame: every line is tested within six frames.
    game().clear_calls();
    tick();
    EXPECT_EQ(game().calls_named("start_probe").size(), 2u);
    ticks(400);
    const auto lines = lines_of(last_frame());
    ASSERT_EQ(lines.size(), 8u);
    for (usize i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i][10], format("Line number {}", i));
    const usize sent = frames().size();
    ticks(1000);
    EXPECT_EQ(frames().size(), sent);
}

TEST_F(SpeechDrawing, ThreeSubtitlesKeepTwoTheNewestLowest) {
    state().settings.speech_mode = 2;
    const auto a = talker(-1, 5), b = talker(0, 5), c = talker(1, 5);
    say(a, "First", 1);
    tick(100);
    say(b, "Second", 2);
    tick(100);
    say(c, "Third", 0);
    ticks(300);
    const auto lines = lines_of(last_frame());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][10], "Second");
    EXPECT_EQ(lines[0][2], "885"); // 0.82 of 1080
    EXPECT_EQ(lines[1][10], "First");
    EXPECT_EQ(lines[1][2], "831"); // 6 px and the box (48) higher
}

TEST_F(SpeechDrawing, TheLineOfSightNeedsTwoCoveredChecks) {
    const auto ped = talker(0, 8);
    say(ped, "Keep walking.");
    ticks(200);
    ASSERT_EQ(lines_of(last_frame()).size(), 1u);
    game().add_wall({{-3, 4, 0}, {3, 4.5f, 4}});
    game().clear_calls();
    // One check every 400 ms: the first covered one leaves the bubble.
    ticks(450);
    EXPECT_EQ(game().calls_named("start_probe").size(), 1u);
    EXPECT_EQ(lines_of(last_frame()).size(), 1u);
    ticks(400);
    EXPECT_EQ(game().calls_named("start_probe").size(), 2u);
    EXPECT_TRUE(logged(format("speech: ped {:#x} out of sight (covered)", ped.object)));
    ticks(300); // faded out
    EXPECT_TRUE(lines_of(last_frame()).empty());
    game().clear_walls();
    ticks(800);
    EXPECT_TRUE(logged(format("speech: ped {:#x} back in sight", ped.object)));
    EXPECT_EQ(lines_of(last_frame()).size(), 1u);
}

TEST_F(SpeechDrawing, MenusCutscenesAndThePauseHideTheLinesWithin250Ms) {
    const auto ped = talker(0, 5);
    say(ped, "Wait for me.");
    ticks(200);
    ASSERT_EQ(lines_of(last_frame()).size(), 1u);
    struct Hide {
        std::function<void(bool)> set;
        std::string reason;
    };
    const Hide hides[] = {
        {[&](bool on) {
             auto ctx = state().context.borrow();
             if (on)
                 bus_raise_menu_open_until(ctx->bus.block, now_ms() + 250);
         },
         "menu"},
        {[&](bool on) { game().set_cutscene_object(1, true, on); }, "cutscene"},
        {[&](bool on) { game().set_paused(on); }, "game paused"},
    };
    for (const Hide& h : hides) {
        SCOPED_TRACE(h.reason);
        ASSERT_TRUE(state().context.borrow()->bus.attached());
        h.set(true);
        // Looked at every 250 ms; a pause shows once the frame value stood still 300 ms.
        ticks(h.reason == "game paused" ? 800 : 260);
        EXPECT_TRUE(lines_of(last_frame()).empty());
        EXPECT_TRUE(logged(format("speech: hidden ({})", h.reason)));
        h.set(false);
        ticks(520);
        EXPECT_EQ(lines_of(last_frame()).size(), 1u);
    }
    EXPECT_EQ(log_count("speech: screen clear: lines shown"), 3u);
    // The bus word is never lowered by the library; the block outlives the test.
    state().context.borrow()->bus.block->menu_open_until = 0;
}

TEST_F(SpeechDrawing, WithoutAMovieLinesGoToTheGameSubtitles) {
    game().set_ui_manager(false);
    const auto ped = talker(0, 5);
    say(ped, "Hands up!", 1, 0, "Cop");
    tick();
    EXPECT_TRUE(logged("speech: no movie (the game's UI isn't up yet); lines go to the game's subtitles"));
    const std::vector<standin::ScreenText>& texts = game().screen_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().kind, standin::ScreenText::Kind::Subtitle);
    EXPECT_EQ(texts.back().text, "Cop: Hands up!");
    ticks(200);
    EXPECT_EQ(game().screen_texts().size(), texts.size()); // once per line
    // The status line still tells how speech goes.
    EXPECT_TRUE(logged("speech: 1 line(s) being said, 0 waiting, 0 drawn (bubble steps skipped: 0 off screen, 0 "
                       "covered, 0 far, 0 fading); frame: \"\""));
    // The line's end takes it down.
    ticks(4000);
    EXPECT_EQ(game().subtitles_taken_down().size(), 1u);
}

TEST_F(SpeechDrawing, AFrameTheMovieFailsOnIsSentAgainAndLoggedOnce) {
    const auto ped = talker(0, 5);
    say(ped, "Try again.");
    ticks(200);
    game().script_movie_answer("root.speech_frame", {true, standin::GfxValue::int32(-1)});
    game().script_movie_answer("root.speech_frame", {true, standin::GfxValue::int32(-1)});
    game().set_movie_variable("root.speech_error", standin::GfxValue::string("no fonts"));
    const auto other = talker(1, 6);
    say(other, "And again.");
    game().clear_movie_calls();
    ticks(64);
    EXPECT_GE(game().movie_calls_to("root.speech_frame").size(), 3u);
    EXPECT_EQ(lines_of(last_frame()).size(), 2u);
    usize failed = 0;
    for (const std::string& l : log_messages(*host_))
        failed += l.rfind("speech: the movie failed on the frame: Str(\"no fonts\"); frame ", 0) == 0;
    EXPECT_EQ(failed, 1u);
}

TEST_F(SpeechDrawing, UnloadLeavesTheSceneForTheNextCopyToTakeOver) {
    const auto ped = talker(0, 5);
    say(ped, "See you.");
    ticks(200);
    const std::string name = speech_scene_name(ORMEL_LINK.mod_index(), 0);
    ASSERT_EQ(lines_of(last_frame()).size(), 1u);
    game().clear_calls();
    ASSERT_EQ(ormel_unload(), 0);
    EXPECT_EQ(last_frame(), "");
    EXPECT_EQ(game().calls_named("stop_player").size(), 1u);
    ASSERT_NE(scene_info(name), nullptr);
    EXPECT_TRUE(scene_info(name)->attached);
    EXPECT_FALSE(scene_info(name)->playing);
    tick(); // the game goes on drawing the view

    // The next copy (fresh process-wide cells, as a new load has) finds it by its name
    // hash and draws into it.
    testing_only::reset_runtime_cells();
    host().fill();
    standin::link_game_image(ORMEL_LINK);
    host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    hook();
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    const auto again = talker(0, 6);
    say(again, "I'm back.");
    ticks(200);
    EXPECT_EQ(game().movie_scenes().size(), 1u);
    EXPECT_TRUE(scene_info(name)->playing);
    EXPECT_EQ(lines_of(last_frame()).size(), 1u);
    EXPECT_EQ(lines_of(last_frame())[0][10], "I'm back.");
    ASSERT_EQ(ormel_unload(), 0);
}

} // namespace
