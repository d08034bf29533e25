// What speech drawing asks the stand-in game: the frame value, cutscenes by object
// and by list (the list read under the game lock), walls in the probe's way, subtitle
// take-down and the player stop.
#include <gtest/gtest.h>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel/game/world/probes.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/speech/speech_game.h"

namespace {

using namespace ormel;

class SpeechGame : public GameWorld {};

TEST_F(SpeechGame, TheFrameValueMovesOnUnlessTheGameIsPaused) {
    const u32 first = game_frame_value().value();
    advance(16);
    EXPECT_EQ(game_frame_value(), first + 1);
    game().set_paused(true);
    // Two frames pass while paused and neither may count, so one more frame after resuming gives
    // first + 2, not first + 4.
    advance(16);
    advance(16);
    EXPECT_EQ(game_frame_value(), first + 1);
    game().set_paused(false);
    advance(16);
    EXPECT_EQ(game_frame_value(), first + 2);
}

TEST_F(SpeechGame, CutscenesByObjectAndByList) {
    EXPECT_FALSE(cutscene_running());
    for (unsigned which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        game().set_cutscene_object(which, true, true);
        EXPECT_TRUE(cutscene_running());
        // A missing object counts as none, whatever it held.
        game().set_cutscene_object(which, false, true);
        EXPECT_FALSE(cutscene_running());
        // Leaves this object present but without a cutscene, so the next index starts from a game
        // where none is running.
        game().set_cutscene_object(which, true, false);
    }

    struct Case {
        bool in_use;
        u32 kind;
        u8 flags;
        bool cutscene;
    };
    // Entries in use with kinds 6, 7 and 8 count, while the neighbours 5 and 9 do not. 0x3B sets
    // bits 0, 1, 3, 4 and 5, so it holds neither 0x40 nor 0x04.
    const Case cases[] = {
        {true, 6, 0x40, true},  {true, 8, 0x04, true},  {true, 7, 0x44, true},  {false, 6, 0x40, false},
        {true, 5, 0x40, false}, {true, 9, 0x40, false}, {true, 6, 0x3B, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in_use << " " << c.kind << " " << int{c.flags});
        game().set_cutscene_entry(c.in_use, c.kind, c.flags);
        EXPECT_EQ(cutscene_running(), c.cutscene);
        EXPECT_EQ(game().game_lock_depth(), 0u);
    }
    // The list is read under the game lock; more than 64 groups are not believed.
    game().set_cutscene_entry(true, 6, 0x40);
    game().clear_calls();
    EXPECT_TRUE(cutscene_running());
    EXPECT_EQ(game().calls_named("take_game_lock").size(), 1u);
    EXPECT_EQ(game().calls_named("release_game_lock").size(), 1u);
    game().set_cutscene_group_count(65);
    EXPECT_FALSE(cutscene_running());
    game().set_cutscene_group_count(64);
    EXPECT_TRUE(cutscene_running());
}

TEST_F(SpeechGame, WallsStopProbesThatLookAtTheMap) {
    game().add_wall({{4, -1, 0}, {5, 1, 3}});
    const auto hit = shape_probe({0, 0, 1.5f}, {10, 0, 1.5f}, 19, std::nullopt).value();
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->position, (Vec3{4, 0, 1.5f}));
    EXPECT_EQ(hit->normal, (Vec3{-1, 0, 0}));
    EXPECT_FALSE(hit->entity.has_value());
    // Three separate reasons to miss: flag 2 alone does not see the wall, a ray at height 3.5
    // passes over its top at 3, and a ray ending at 3.9 stops short of its face at 4.
    EXPECT_FALSE(shape_probe({0, 0, 1.5f}, {10, 0, 1.5f}, 2, std::nullopt).value().has_value());
    EXPECT_FALSE(shape_probe({0, 0, 3.5f}, {10, 0, 3.5f}, 19, std::nullopt).value().has_value());
    EXPECT_FALSE(shape_probe({0, 0, 1.5f}, {3.9f, 0, 1.5f}, 19, std::nullopt).value().has_value());
    // Peds stop only probes that look at peds (flag 4).
    game().clear_walls();
    game().spawn(standin::Kind::Ped, {{6, 0, 1.5f}});
    // 19 is 16 + 2 + 1, so it lacks flag 4 and the ray passes through the ped.
    EXPECT_FALSE(shape_probe({0, 0, 1.5f}, {10, 0, 1.5f}, 19, std::nullopt).value().has_value());
    EXPECT_TRUE(shape_probe({0, 0, 1.5f}, {10, 0, 1.5f}, 4, std::nullopt).value().has_value());
}

TEST_F(SpeechGame, SubtitlesComeDownByTheirId) {
    const SubtitleShown shown = show_subtitle("Rico: hey", 3000);
    ASSERT_TRUE(shown.shown);
    take_down_game_subtitle(shown.answer);
    EXPECT_EQ(game().subtitles_taken_down(), std::vector<u32>{shown.answer});
    game().set_subtitles(false);
    take_down_game_subtitle(7);
    EXPECT_EQ(game().subtitles_taken_down().size(), 1u);
}

} // namespace
