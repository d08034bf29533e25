// The movie layer inside the running tick: the image layer's phase, the release list
// worked off once a second, and unload emptying the image layer.
#include "tests/unit/ormel/movie/movie_fixture.h"
#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;

class MoviesInTheTick : public MovieWorld {
protected:
    // The registration and the continuation are set before hook(), because that first call starts
    // the runtime. If it doesn't reach Running, the assertion keeps the test body from running and
    // using state().
    void SetUp() override {
        MovieWorld::SetUp();
        testing_only::set_registration([](Registrar&) {});
        standin::GameImports::install();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        MovieWorld::TearDown();
    }
    static void hook() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    void tick(u64 ms = 16) {
        advance(ms);
        hook();
    }
    RuntimeState& state() { return *runtime_cell().state; }
};

TEST_F(MoviesInTheTick, TheImageLayerFollowsTheListAndUnloadEmptiesIt) {
    tick();
    EXPECT_TRUE(game().movie_scenes().empty());
    state().images.push_back({"crew.png", 0, 10, 20, 64, 32});
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(game().shown_images(), "crew.png\t10\t20\t64\t32");
    tick();
    // The record isn't cleared in this test, so a count of one shows that the ticks after the
    // first drawing, with the list unchanged, sent nothing more.
    EXPECT_EQ(game().movie_calls_to("root.ormel_images").size(), 1u);

    ASSERT_EQ(ormel_unload(), 0);
    EXPECT_EQ(game().shown_images(), "");
    // The scene itself stays for the life of the runtime.
    EXPECT_EQ(game().movie_scenes().size(), 1u);
}

TEST_F(MoviesInTheTick, RetiredScenesAreReleasedByTheTick) {
    MovieScene scene = live_scene("retired", kTestId);
    const u64 t0 = now_ms();
    retire_movie_scene(state().context.borrow()->retired_scenes, std::move(scene), t0);
    // Drops the calls that building the scene made, so the counts below hold only what the release
    // did.
    game().clear_calls();
    // 21 ticks of 100 ms: long enough for two rounds of a list worked off once a second.
    while (now_ms() < t0 + 2100)
        tick(100);
    EXPECT_TRUE(state().context.borrow()->retired_scenes.empty());
    EXPECT_EQ(game().calls_named("unload_movie").size(), 1u);
    EXPECT_EQ(game().calls_named("destroy_view").size(), 1u);
    EXPECT_TRUE(game().movie_scenes().empty());
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
}

} // namespace
