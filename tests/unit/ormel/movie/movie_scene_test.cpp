// Scenes in the game's UI movie store: creation with its checks in order, the UI size,
// the embedded movie's ids, readiness and the two-step release.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/unit/ormel/movie/movie_fixture.h"
#include "ormel-rt/game_build/movies.h"

namespace {

using namespace ormel;
using standin::Fault;
namespace gb = game_build;

// Gives the error text of a failed creation, and a fixed word for one that succeeded, so that an
// unexpected success shows up as a readable mismatch. It also checks in passing that the error is
// of kind Failed.
std::string failure_text(const Result<MovieScene>& r) {
    if (r.is_ok())
        return "(created)";
    EXPECT_EQ(r.error().kind(), ErrorKind::Failed);
    return std::string(r.error().text());
}

// Proves the order of the checks, not just their presence. While several things are broken, the
// text that comes back names the first check that fails, so swapping two checks in the library
// would bring up the wrong text here.
TEST_F(MovieWorld, EachCreationCheckFailsWithItsTextInOrder) {
    // The length 8 keeps the NUL in the name, which is what makes it a bad one.
    std::string name = std::string("bad\0name", 8);
    u32 id = 0x00ABC001;
    game().add_foreign_scene(id);
    // Every check broken at once; each fix lets creation reach the next one.
    struct Step {
        // Run after the failure in text has been seen. The fixes capture by reference, so those
        // that assign id or name change what the next create() is given.
        std::function<void()> fix;
        const char* text;
    };
    game().set_movie_store_marker(false);
    game().set_ui_manager(false);
    game().set_movie_store_full(true);
    game().set_ui_views({});
    game().set_movie_loader(false);
    game().set_fault("load_movie", Fault::AnswerZero);
    game().set_fault("reserve_store_slot", Fault::AnswerZero);
    // The two allocations are told apart by their size. Both fail with "out of memory", so that
    // text comes twice in the steps, first for the view and then for the scene object.
    game().fail_game_alloc(gb::kMovieViewBytes);
    game().fail_game_alloc(gb::kSceneObjectBytes);
    game().set_fault("add_scene", Fault::AnswerZero);
    const Step steps[] = {
        {[&] { game().set_movie_store_marker(true); }, "the movie store isn't where this build keeps it"},
        {[&] { game().set_ui_manager(true); }, "the game's UI isn't up yet"},
        {[&] { id = kTestId; }, "the movie's scene already exists"},
        {[&] { game().set_movie_store_full(false); }, "the game's movie store is full"},
        {[&] {
             game().set_ui_views({{1280, 720}});
         },
         "the game has no movie view to take the UI size from yet"},
        {[&] { game().set_movie_loader(true); }, "the game's movie loader isn't up yet"},
        {[&] { name = "test_scene"; }, "bad movie name"},
        {[&] { game().set_fault("load_movie", Fault::None); }, "the game couldn't load the movie"},
        {[&] { game().set_fault("reserve_store_slot", Fault::None); }, "the movie store had no free slot"},
        {[&] { game().fail_game_alloc(gb::kMovieViewBytes, false); }, "out of memory"},
        {[&] { game().fail_game_alloc(gb::kSceneObjectBytes, false); }, "out of memory"},
        {[&] { game().set_fault("add_scene", Fault::None); }, "the game refused the scene"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // Creation is tried before the fix of the same step, so each text belongs to the fault its
        // own fix removes.
        EXPECT_EQ(failure_text(create(name, id)), step.text);
        // A failed creation gives back everything it took.
        EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
        step.fix();
    }
    // The last fix has been made, so the same call now succeeds with nothing else changed.
    Result<MovieScene> made = create(name, id);
    ASSERT_TRUE(made.is_ok()) << made.error().debug();
    EXPECT_EQ(made->state, kSceneCreated);
    EXPECT_FALSE(made->live);
    EXPECT_EQ(made->movie_id, kTestId);
    EXPECT_EQ(made->name, "test_scene");
    ASSERT_TRUE(made->descriptor);
    EXPECT_EQ(made->descriptor->kind, 6u);
    // Just the top four bits of the target id are fixed, and they must be 5; the rest is left
    // open.
    EXPECT_EQ(made->descriptor->target_id & 0xF0000000, 0x50000000u);
    ASSERT_NE(scene_info("test_scene"), nullptr);
    EXPECT_TRUE(scene_info("test_scene")->attached);
}

// Failures that share a text with another check, or come from an answer that is present but
// unusable. Each case breaks one thing in an otherwise working game.
TEST_F(MovieWorld, OtherWaysCreationFails) {
    struct Case {
        const char* what;
        std::function<void()> breaks;
        const char* text;
    };
    const u8 not_a_movie[] = {'F', 'W', 'S', 10, 8, 0, 0, 0};
    // An answer of zero and an address that fails the check must end alike, so testing for zero
    // alone would not be enough. In the last case each view has one side below 1: a width of 0.5
    // and a height of 0.
    const Case cases[] = {
        {"the path is not written", [&] { game().set_fault("write_movie_path", Fault::AnswerZero); },
         "the game couldn't load the movie"},
        {"the loader answers a bad address", [&] { game().set_fault("load_movie", Fault::AnswerBadAddress); },
         "the game couldn't load the movie"},
        {"the slot has no entry", [&] { game().set_fault("store_slot_entry", Fault::AnswerZero); },
         "the movie store had no free slot"},
        {"the slot's entry fails the check", [&] { game().set_fault("store_slot_entry", Fault::AnswerBadAddress); },
         "the movie store had no free slot"},
        {"a scene of the id came first", [&] { game().set_scene_race(true); }, "the movie's scene already exists"},
        {"the manager fails the check",
         [&] { *reinterpret_cast<u64*>(game().base() + gb::kUiManagerPointer) = game().base() + 4; },
         "the game's UI isn't up yet"},
        {"every view is too small",
         [&] {
             game().set_ui_views({{0.5f, 100}, {100, 0}});
         },
         "the game has no movie view to take the UI size from yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, because the breaks are not undone.
        make_game({});
        c.breaks();
        EXPECT_EQ(failure_text(create()), c.text);
        // The later a creation fails, the more it has to give back; a slot reserved before its
        // entry turned out bad counts too.
        EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
    }
    // Bytes that are not a movie of the game's format do not load.
    make_game({});
    EXPECT_EQ(failure_text(movie_scene_create(not_a_movie, "test_scene", kTestId)), "the game couldn't load the movie");
}

// A view is usable if both sides lie from 1 to 16384, and the usable one with the largest area
// gives the size.
TEST_F(MovieWorld, TheUiSizeIsTheLargestUsableView) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<standin::UiViewSize> views;
        std::optional<UiSize> want;
    };
    // By area, 50 x 400 = 20000 beats 100 x 100 = 10000. The sides 0.99 and 16384.5 fall just
    // outside the range, while 1 and 16384 are still in it. NaN compares false with everything, so
    // the range test has to be one that NaN can't pass.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{1920, 1080}}, UiSize{1920, 1080}},
        {{{100, 100}, {50, 400}}, UiSize{50, 400}},   // by area
        {{{200, 100}, {100, 200}}, UiSize{200, 100}}, // the first of equal areas
        {{{nan, 100}, {inf, 100}, {800, 600}}, UiSize{800, 600}},
        {{{0.99f, 100}, {100, 16384.5f}}, std::nullopt},
        {{{1, 1}, {16384, 16384}, {20000, 2}}, UiSize{16384, 16384}},
    };
    const u64 manager = *reinterpret_cast<u64*>(game().base() + gb::kUiManagerPointer);
    for (const Case& c : cases) {
        game().set_ui_views(c.views);
        EXPECT_EQ(ui_size_from_views(manager), c.want) << c.views.size();
    }
    // Only the first 256 views count, and a view that fails the address check is skipped.
    std::vector<standin::UiViewSize> many(300, {10, 10});
    // Entry 280 is the largest but lies past the first 256, and entry 4 gets a bad address below.
    // That leaves 640 x 480 at entry 3 as the largest against the 10 x 10 views.
    many[280] = {4000, 4000};
    many[3] = {640, 480};
    many[4] = {3000, 3000};
    game().set_ui_views(many);
    u64 views = *reinterpret_cast<u64*>(manager + gb::kUiManagerViewsField);
    // The field holds the address of an array of view addresses, so this spoils one entry and
    // leaves its neighbours as they were.
    reinterpret_cast<u64*>(views)[4] = 0x8;
    EXPECT_EQ(ui_size_from_views(manager), (UiSize{640, 480}));
    // A null manager gives no size and must not be read through.
    EXPECT_EQ(ui_size_from_views(0), std::nullopt);
    // The view is built with the UI size (the stand-in checks its parameters).
    game().set_ui_views({{640, 480}, {2560, 1440}});
    EXPECT_TRUE(create().is_ok());
}

// The ids tried are first, first + 0x10000 and so on, up to 63 steps up. The suffix _r and the
// step number keep the name in line with the id that was taken.
TEST_F(MovieWorld, TheEmbeddedMovieTakesTheFirstFreeIdOfSixtyFour) {
    const u32 first = kEmbeddedMovieIdBase + 5;
    Result<MovieScene> plain = load_embedded_movie("ormel_menu", 5);
    ASSERT_TRUE(plain.is_ok());
    EXPECT_EQ(plain->movie_id, first);
    EXPECT_EQ(plain->name, "ormel_menu");

    // Taken ids move the scene up by 0x10000 each, and the name says how often.
    make_game({});
    game().add_foreign_scene(first);
    Result<MovieScene> moved = load_embedded_movie("ormel_menu", 5);
    ASSERT_TRUE(moved.is_ok());
    EXPECT_EQ(moved->movie_id, first + 0x10000);
    EXPECT_EQ(moved->name, "ormel_menu_r1");

    make_game({});
    // Steps 0 to 62 are taken, so the very last id still has to be found.
    for (u32 k = 0; k < 63; ++k)
        game().add_foreign_scene(first + k * 0x10000);
    Result<MovieScene> last = load_embedded_movie("ormel_images_0", 5);
    ASSERT_TRUE(last.is_ok());
    EXPECT_EQ(last->movie_id, first + 63 * 0x10000);
    EXPECT_EQ(last->name, "ormel_images_0_r63");

    make_game({});
    // Now step 63 is taken as well and the search must give up.
    for (u32 k = 0; k < 64; ++k)
        game().add_foreign_scene(first + k * 0x10000);
    game().clear_calls();
    EXPECT_EQ(failure_text(load_embedded_movie("ormel_menu", 5)), "the menu scene already exists");
    // One lookup per id and no load: the free id is settled before the movie is handed to the
    // game.
    EXPECT_EQ(game().calls_named("find_scene").size(), 64u);
    EXPECT_TRUE(game().calls_named("load_movie").empty());

    // All the ids are still taken, yet the UI's error is the one reported, so that check comes
    // ahead of the search.
    game().set_ui_manager(false);
    EXPECT_EQ(failure_text(load_embedded_movie("ormel_menu", 5)), "the game's UI isn't up yet");
}

// Going live may be tried too early or fail for lack of memory, and a later try on the same scene
// must still work.
TEST_F(MovieWorld, AScenesMovieGoesLiveOnceLoaded) {
    game().set_movie_load_frames(3);
    MovieScene scene = create().release_value();
    frames(2);
    EXPECT_FALSE(movie_scene_loaded(scene));
    Status early = movie_scene_ready(scene);
    ASSERT_TRUE(early.is_error());
    EXPECT_EQ(early.error(), Error::failed("the movie isn't ready yet"));
    // The early try stops before a player is built, so it leaves nothing behind.
    EXPECT_TRUE(game().calls_named("construct_player").empty());
    frames(1);
    ASSERT_TRUE(movie_scene_loaded(scene));

    game().fail_game_alloc(gb::kMoviePlayerBytes);
    EXPECT_EQ(movie_scene_ready(scene).error(), Error::failed("out of memory"));
    EXPECT_FALSE(scene.live);
    game().fail_game_alloc(gb::kMoviePlayerBytes, false);
    // The stand-in checks the player's fields when it is started.
    ASSERT_TRUE(movie_scene_ready(scene).is_ok());
    EXPECT_TRUE(scene.live);
    EXPECT_TRUE(scene.player.has_value());
    EXPECT_TRUE(scene_info("test_scene")->playing);
    // Asking again for a live scene succeeds and does nothing more. The count of one start covers
    // all the tries in this test, including the two that failed.
    ASSERT_TRUE(movie_scene_ready(scene).is_ok());
    EXPECT_EQ(game().calls_named("start_player").size(), 1u);
}

// The first step unloads the movie and drops the player; the second destroys the view and frees
// the store slot. A frame has to pass between them, since the game holds on to the scene until
// then.
TEST_F(MovieWorld, ReleaseTakesTwoStepsAndGivesBackEverything) {
    MovieScene scene = live_scene();
    game().clear_calls();
    // False means the release isn't finished and must be called again. The state stays
    // kSceneCreated and the descriptor is kept for the second step.
    EXPECT_FALSE(movie_scene_release(scene));
    EXPECT_EQ(game().calls_named("unload_movie").size(), 1u);
    EXPECT_EQ(game().calls_named("unload_movie")[0].args, (std::vector<u64>{kTestId}));
    EXPECT_EQ(game().calls_named("release_vehicle_record_block").size(), 1u);
    EXPECT_FALSE(scene.player.has_value());
    EXPECT_TRUE(game().calls_named("destroy_view").empty());
    EXPECT_TRUE(game().calls_named("free_store_slot").empty());
    EXPECT_EQ(scene.state, kSceneCreated);

    frames(1); // the game lets go of the scene
    EXPECT_TRUE(movie_scene_release(scene));
    EXPECT_EQ(game().calls_named("destroy_view").size(), 1u);
    EXPECT_EQ(game().calls_named("free_store_slot").size(), 1u);
    EXPECT_EQ(scene.state, kSceneReleased);
    EXPECT_FALSE(scene.descriptor);
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());

    // Once released, a further call answers true and makes no call into the game.
    game().clear_calls();
    EXPECT_TRUE(movie_scene_release(scene));
    EXPECT_TRUE(game().calls().empty());
}

// Follows two scenes through retirement with the time passed in by hand: one that is live, and one
// that was created but never made live.
TEST_F(MovieWorld, RetiredScenesAreDetachedAndReleasedASecondApart) {
    std::vector<RetiredScene> list;
    const u64 t0 = 5 * 3600 * 1000; // hours after boot, as the real clock is
    retire_movie_scene(list, live_scene(), t0);
    retire_movie_scene(list, create("loading_scene", kTestId + 1).release_value(), t0);
    // Detached under the UI lock (the fixture checks the lock).
    EXPECT_FALSE(scene_info("test_scene")->attached);
    EXPECT_FALSE(scene_info("loading_scene")->attached);
    ASSERT_EQ(list.size(), 2u);

    game().clear_calls();
    // One millisecond short of the wait, so the game isn't touched at all.
    release_retired_scenes(list, t0 + 999);
    EXPECT_TRUE(game().calls().empty());
    release_retired_scenes(list, t0 + 1000);
    EXPECT_EQ(game().calls_named("unload_movie").size(), 2u);
    frames(1);
    // The second wait counts from the first step at t0 + 1000, so 1999 is too early even though a
    // frame has passed, and 2000 is due.
    release_retired_scenes(list, t0 + 1999);
    EXPECT_TRUE(game().calls_named("destroy_view").empty());
    release_retired_scenes(list, t0 + 2000);
    // The entries leave the list with the second step, when the release is complete.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(game().movie_scenes().empty());
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
}

} // namespace
