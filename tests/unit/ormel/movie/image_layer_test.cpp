// The image layer: its scene made the first time there is something to show, the
// text sent once per change, and what each answer of the movie does.
#include "tests/unit/ormel/movie/movie_fixture.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/game_build/movies.h"
#include "ormel/movie/image_layer.h"

namespace {

using namespace ormel;
using standin::GfxValue;

class ImageLayerWorld : public MovieWorld {
protected:
    std::size_t image_calls() { return game().movie_calls_to("root.ormel_images").size(); }
    ImageLayer layer_;
};

TEST_F(ImageLayerWorld, TheSceneIsMadeForTheFirstTextAndTakesItOnceLoaded) {
    update_images_movie(layer_, "");
    EXPECT_FALSE(layer_.scene.has_value());
    EXPECT_TRUE(game().movie_scenes().empty());

    const std::string text = "a.png\t10\t20\t64\t32";
    update_images_movie(layer_, text);
    ASSERT_TRUE(layer_.scene.has_value());
    const u16 mod_index = ORMEL_LINK.mod_index();
    EXPECT_EQ(layer_.scene->name, format("ormel_images_{}", mod_index));
    EXPECT_EQ(layer_.scene->movie_id, kEmbeddedMovieIdBase + mod_index + 256);
    // Loading: nothing is sent, and the text stays unsent.
    update_images_movie(layer_, text);
    EXPECT_EQ(image_calls(), 0u);
    EXPECT_EQ(layer_.last_text, "");
    frames(2);
    update_images_movie(layer_, text);
    EXPECT_TRUE(layer_.scene->live);
    EXPECT_EQ(game().shown_images(), text);
    EXPECT_EQ(layer_.last_text, text);
    // The same text again costs no call.
    update_images_movie(layer_, text);
    EXPECT_EQ(image_calls(), 1u);
    update_images_movie(layer_, "");
    EXPECT_EQ(game().shown_images(), "");
    EXPECT_EQ(image_calls(), 2u);
}

TEST_F(ImageLayerWorld, EachAnswerOfTheMovie) {
    update_images_movie(layer_, "a");
    frames(2);
    update_images_movie(layer_, "a");
    ASSERT_EQ(layer_.last_text, "a");
    // Not taken: logged, and the text counts as sent.
    game().script_movie_answer("root.ormel_images", {false, {}});
    update_images_movie(layer_, "b");
    EXPECT_EQ(log_count("images: the movie didn't take the update"), 1u);
    EXPECT_EQ(layer_.last_text, "b");
    update_images_movie(layer_, "b");
    EXPECT_EQ(image_calls(), 2u);
    // Not ready: sent again once it is.
    game().set_movie_loaded(layer_.scene->name, false);
    update_images_movie(layer_, "c");
    EXPECT_EQ(layer_.last_text, "b");
    game().set_movie_loaded(layer_.scene->name, true);
    update_images_movie(layer_, "c");
    EXPECT_EQ(layer_.last_text, "c");
    EXPECT_EQ(game().shown_images(), "c");
}

TEST_F(ImageLayerWorld, AFailureToShowIsFinal) {
    game().set_ui_manager(false);
    update_images_movie(layer_, "a");
    EXPECT_TRUE(layer_.unshowable);
    EXPECT_EQ(log_count("images: can't be shown: the game's UI isn't up yet"), 1u);
    game().set_ui_manager(true);
    update_images_movie(layer_, "b");
    EXPECT_FALSE(layer_.scene.has_value());
    EXPECT_EQ(log_count("images: can't be shown: the game's UI isn't up yet"), 1u);

    // Making it live can fail too.
    ImageLayer other;
    update_images_movie(other, "a");
    frames(2);
    game().fail_game_alloc(game_build::kMoviePlayerBytes);
    update_images_movie(other, "a");
    EXPECT_TRUE(other.unshowable);
    EXPECT_EQ(log_count("images: can't be shown: out of memory"), 1u);
}

} // namespace
