// Drawing the surface into the game's phone on the stand-in's render thread: the
// detours in the routine tables and back out, frames landing in the phone's target
// only, the staging images, hostile regions that never lead outside the mapping, and
// shutdown waiting for the draws in flight.
#include <chrono>
#include <thread>

#include "tests/unit/ormel-rt/surface/phone_draw_fixture.h"

namespace {

using namespace ormel;
namespace gb = game_build;
using standin::DrawRoutine;
using standin::Game;

class PhoneDraw : public PhoneDrawFixture {};

TEST_F(PhoneDraw, DetoursReplaceBothEntriesOnceAndShutdownPutsTheOriginalsBack) {
    const u64 base = game().base();
    surface_install_draw_hooks();
    const u64 a = entry(gb::kDrawEntryA), b = entry(gb::kDrawEntryB);
    EXPECT_NE(a, base + gb::kFnDrawMovieA);
    EXPECT_NE(b, base + gb::kFnDrawMovieB);
    EXPECT_EQ(log_count("ormel::surface: hooked 3D phone render target (UiMovieRtDrawCmd)"), 1u);
    surface_install_draw_hooks(); // once per run
    EXPECT_EQ(log_count("ormel::surface: hooked 3D phone render target (UiMovieRtDrawCmd)"), 1u);
    EXPECT_EQ(entry(gb::kDrawEntryA), a);

    // The game's own routines still draw every target, through the detours.
    surface_cells().draw = false;
    game().render_frame();
    EXPECT_EQ(game().render_calls_named("draw_movie_a").size(), 2u);
    EXPECT_EQ(game().render_calls_named("draw_movie_b").size(), 1u);
    EXPECT_EQ(draw_counters().draws_seen.load(), 3u);

    surface_cells().shutting_down = true;
    EXPECT_TRUE(surface_remove_draw_hooks());
    EXPECT_EQ(entry(gb::kDrawEntryA), base + gb::kFnDrawMovieA);
    EXPECT_EQ(entry(gb::kDrawEntryB), base + gb::kFnDrawMovieB);
    EXPECT_FALSE(surface_remove_draw_hooks()); // nothing installed any more
    game().clear_render_calls();
    game().render_frame();
    EXPECT_EQ(game().render_calls_named("draw_movie_a").size(), 2u);
    EXPECT_EQ(draw_counters().draws_seen.load(), 3u);
}

TEST_F(PhoneDraw, AnEntryThatHoldsSomethingElseOrNoLinkLeavesTheTablesAlone) {
    const u64 base = game().base();
    const u64 other = base + 0x1234;
    std::memcpy(reinterpret_cast<void*>(base + gb::kDrawEntryB), &other, 8);
    surface_install_draw_hooks();
    EXPECT_NE(entry(gb::kDrawEntryA), base + gb::kFnDrawMovieA);
    EXPECT_EQ(entry(gb::kDrawEntryB), other);
    EXPECT_TRUE(surface_cells().hook_a_installed.load());
    EXPECT_FALSE(surface_cells().hook_b_installed.load());
    EXPECT_EQ(log_count("ormel::surface: hooked 3D phone render target (UiMovieRtDrawCmd)"), 0u);
    EXPECT_TRUE(surface_remove_draw_hooks());
    EXPECT_EQ(entry(gb::kDrawEntryA), base + gb::kFnDrawMovieA);
    EXPECT_EQ(entry(gb::kDrawEntryB), other);

    ORMEL_LINK.filled = 0;
    surface_install_draw_hooks();
    EXPECT_EQ(entry(gb::kDrawEntryA), base + gb::kFnDrawMovieA);
    ORMEL_LINK.filled = 1;

    // A filled link block whose image base is no game address: nothing is read at the
    // entries' offsets (a base of 0 would read raw low addresses).
    for (const u64 bad : {u64{0}, u64{0x7FFFFFFF0000}}) {
        ORMEL_LINK.image_base = bad;
        surface_install_draw_hooks();
        EXPECT_FALSE(surface_cells().hook_a_installed.load()) << bad;
        EXPECT_FALSE(surface_cells().hook_b_installed.load()) << bad;
    }
    ORMEL_LINK.image_base = base;
    EXPECT_EQ(entry(gb::kDrawEntryA), base + gb::kFnDrawMovieA);
}

TEST_F(PhoneDraw, APublishedFrameLandsInThePhonesTargetOnly) {
    surface_install_draw_hooks();
    host().advance_ms(3'600'000);
    publish(2, 512, 1024, 7);
    game().render_frame();
    const auto phone = game().target_pixels(0);
    for (u32 y : {0u, 1u, 700u, 1023u})
        for (u32 x : {0u, 5u, 511u})
            ASSERT_EQ(phone_pixel(phone, x, y), shown(host_pixel(x, y))) << x << "," << y;
    // The other targets keep what the game drew.
    for (std::size_t t : {1u, 2u}) {
        const auto other = game().target_pixels(t);
        EXPECT_EQ(phone_pixel(other, 3, 3), Game::kStockPixel) << t;
    }
    EXPECT_EQ(surface_cells().last_drew_ms.load(), now_ms());
    // The host gets the framework's old frame back; the framework holds frame 2.
    EXPECT_EQ(region().published, 0u);
    EXPECT_EQ(region().framework_index, 2u);
    EXPECT_EQ(log_count("ormel::surface: staging ring ready (512x1024 fmt=0x1c)"), 1u);
    EXPECT_EQ(log_count("ormel::surface: live 3D phone glass blit active (ok=1, 512x1024 fmt=0x1c, seq=7)"), 1u);

    // Without a new frame every draw copies the staged image again; the game's own
    // drawing is covered each time.
    game().render_frame();
    EXPECT_EQ(phone_pixel(game().target_pixels(0), 9, 9), shown(host_pixel(9, 9)));
    EXPECT_EQ(draw_counters().frames_copied.load(), 1u);
    EXPECT_EQ(draw_counters().gpu_copies.load(), 2u);
    EXPECT_EQ(game().render_calls_named("create_image").size(), 2u);
    EXPECT_EQ(game().render_calls_named("map_image").size(), 1u);

    // A full 1024-high frame is scaled: column j shows source column 2j + 1, row i the
    // mean of rows i and i + 1.
    publish(0, 1024, 1024, 8);
    game().render_frame();
    const auto scaled = game().target_pixels(0);
    EXPECT_EQ(phone_pixel(scaled, 10, 20), 0xFF000000u | (2 * 10 + 1) << 16 | 20 << 8 | 0x40);
    EXPECT_EQ(phone_pixel(scaled, 10, 1023), 0xFF000000u | (2 * 10 + 1) << 16 | (1023 & 0xFF) << 8 | 0x40);
    EXPECT_EQ(region().published, 2u);
    EXPECT_EQ(region().framework_index, 0u);
    EXPECT_EQ(testing_only::last_copied_sequence(), 8u);
}

TEST_F(PhoneDraw, OnlyThePhonesShapesAreDrawnInto) {
    struct Case {
        standin::RenderTargetSpec target;
        DrawRoutine routine;
        bool skip;
        u8 kind;
        bool seen; // the draw time is recorded
    } cases[] = {
        {{512, 1024, 28}, DrawRoutine::A, false, 1, true},  {{512, 512, 29}, DrawRoutine::B, false, 1, true},
        {{512, 768, 28}, DrawRoutine::A, false, 1, false},  {{1024, 1024, 28}, DrawRoutine::A, false, 1, false},
        {{512, 1024, 30}, DrawRoutine::B, false, 1, false}, {{512, 1024, 28}, DrawRoutine::A, true, 1, false},
        {{512, 1024, 28}, DrawRoutine::B, false, 0, false},
    };
    surface_install_draw_hooks();
    host().advance_ms(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.width << "x" << c.target.height << " fmt " << int(c.target.format)
                                        << " routine " << int(c.routine) << " skip " << c.skip);
        surface_cells().last_drew_ms = 0;
        game().set_render_target(0, c.target);
        game().set_frame_draws({{c.routine, 0, c.skip, c.kind}});
        game().render_frame();
        EXPECT_EQ(surface_cells().last_drew_ms.load() != 0, c.seen);
    }
}

TEST_F(PhoneDraw, WithoutTheDrawFlagTheGameKeepsItsOwnPicture) {
    surface_install_draw_hooks();
    host().advance_ms(5000);
    surface_cells().draw = false;
    publish(1, 512, 1024, 3);
    game().render_frame();
    EXPECT_EQ(phone_pixel(game().target_pixels(0), 0, 0), Game::kStockPixel);
    EXPECT_NE(surface_cells().last_drew_ms.load(), 0u); // the phone was still on screen
    EXPECT_TRUE(game().render_calls_named("create_image").empty());
    EXPECT_EQ(region().published, 1u | surface::kFrameReady); // the frame waits
}

TEST_F(PhoneDraw, StagingImagesOfTheSrgbFormatFallBackToThePlainOneOnTheSameDraw) {
    surface_install_draw_hooks();
    game().set_render_target(0, {512, 1024, 29});
    game().fail_image_create(std::uint8_t{29});
    publish(0, 512, 1024, 1);
    game().render_frame();
    const auto made = game().render_calls_named("create_image");
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0].args, (std::vector<u64>{512, 1024, 29}));
    EXPECT_EQ(made[3].args, (std::vector<u64>{512, 1024, 28}));
    EXPECT_EQ(log_count("ormel::surface: staging ring ready (512x1024 fmt=0x1d)"), 1u);
    EXPECT_EQ(phone_pixel(game().target_pixels(0), 4, 4), shown(host_pixel(4, 4)));
    game().render_frame(); // kept for the target's format: not made again
    EXPECT_EQ(game().render_calls_named("create_image").size(), 4u);

    // Another size makes a new pair; the old one goes back.
    game().set_render_target(0, {512, 512, 28});
    game().render_frame();
    EXPECT_EQ(game().render_calls_named("create_image").size(), 6u);
    EXPECT_EQ(game().live_images(), 2u);

    // Nothing can be made: each draw tries, logs and copies nothing.
    game().set_render_target(0, {512, 1024, 28});
    game().fail_image_create(std::uint8_t{0});
    game().render_frame();
    game().render_frame();
    EXPECT_EQ(log_count("ormel::surface: SgaImage_Create failed (512x1024 fmt=0x1c)"), 2u);
    EXPECT_EQ(game().live_images(), 0u);
    EXPECT_EQ(phone_pixel(game().target_pixels(0), 4, 4), Game::kStockPixel);
}

TEST_F(PhoneDraw, AFailedMapIsLoggedFiveTimesAndStagesNothing) {
    surface_install_draw_hooks();
    game().fail_image_map(true);
    for (u32 i = 0; i < 7; ++i) {
        publish(i % 3, 512, 1024, i + 1);
        game().render_frame();
    }
    EXPECT_EQ(log_count("ormel::surface: SgaImage_Map failed"), 5u);
    EXPECT_FALSE(testing_only::frame_staged());
    EXPECT_TRUE(game().render_calls_named("copy_image").empty());
    game().fail_image_map(false);
    publish(0, 512, 1024, 9);
    game().render_frame();
    EXPECT_EQ(draw_counters().gpu_copies.load(), 1u);
}

TEST_F(PhoneDraw, TheGraphicsContextComesFromTheRenderThreadsOwnArray) {
    surface_install_draw_hooks();
    publish(0, 512, 1024, 1);
    // At the game's index first, then in the array's first entry.
    game().render_frame();
    EXPECT_EQ(draw_counters().gpu_copies.load(), 1u);
    game().set_tls_context(standin::TlsContext::FirstEntry);
    game().render_frame();
    EXPECT_EQ(draw_counters().gpu_copies.load(), 2u);
    // No context: no copy, logged once.
    game().set_tls_context(standin::TlsContext::Nowhere);
    game().render_frame();
    game().render_frame();
    EXPECT_EQ(draw_counters().gpu_copies.load(), 2u);
    auto lines = log_messages(*host_);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.starts_with("ormel::surface: read_tls_gfx_ctx returned NULL (tls_array=0x");
                            }),
              1);
    // Without the game's call the thread's own array is asked (there is none natively).
    game().set_tls_context(standin::TlsContext::AtGameIndex);
    game().set_tls_call(false);
    game().render_frame();
    EXPECT_EQ(draw_counters().gpu_copies.load(), 2u);
}

TEST_F(PhoneDraw, AHostileRegionNeverLeadsOutsideTheMapping) {
    // The mapping has inaccessible pages on both sides: a read past it faults.
    struct Case {
        const char* what;
        u32 published;
        u32 width, height;
        bool copied;
    } cases[] = {
        {"descriptor sizes far past the frame", 2 | 4, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {"width past the frame", 1 | 4, 5000, 1024, true},
        {"index 3 addresses the end of the mapping", 3 | 4, 1024, 1024, false},
        {"width 0", 0 | 4, 0, 1024, false},
        {"height 0", 1 | 4, 1024, 0, false},
    };
    surface_install_draw_hooks();
    u64 sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const u64 before = draw_counters().frames_copied.load();
        const u32 k = c.published & 3;
        if (k < 3)
            publish(k, 1024, 1024, ++sequence);
        region().published = c.published;
        if (k < 3)
            describe(k, c.width, c.height, sequence);
        game().render_frame();
        EXPECT_EQ(draw_counters().frames_copied.load() - before, c.copied ? 1u : 0u);
    }
    // A header whose frames would be larger than the mapping is not used at all.
    region().frame_width = 4096;
    publish(1, 1024, 1024, 99);
    game().render_frame();
    EXPECT_NE(testing_only::last_copied_sequence(), 99u);
}

TEST_F(PhoneDraw, ShutdownWaitsForTheDrawsInFlightAndKeepsWhatTheyUse) {
    surface_install_draw_hooks();
    publish(0, 512, 1024, 1);
    game().render_frame();
    ASSERT_EQ(game().live_images(), 2u);

    // A draw held inside the game's own drawing: the wait gives up, and the staging
    // images (and so the mapping) stay while the draw can still reach them.
    game().hold_draws(true);
    game().post_render_frame();
    while (game().held_draws() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    surface_cells().shutting_down = true;
    surface_cells().draw = false;
    EXPECT_TRUE(surface_remove_draw_hooks());
    EXPECT_FALSE(surface_wait_for_draws());
    EXPECT_EQ(surface_cells().in_flight.load(), 1u);
    EXPECT_EQ(game().live_images(), 2u);
    EXPECT_EQ(log_count("ormel::surface: 1 draw(s) still running at shutdown; the mapping and staging images stay"), 1u);

    // The draw ends while a second wait is under way (at its fifth sleep): that wait
    // sees it end.
    host().on_sleep([&, first = host().sleep_calls()](u64 calls) {
        if (calls == first + 5) {
            game().hold_draws(false);
            game().wait_render_frames();
        }
    });
    EXPECT_TRUE(surface_wait_for_draws());
    host().on_sleep({});
    game().wait_render_frames();
    EXPECT_EQ(surface_cells().in_flight.load(), 0u);
    EXPECT_EQ(game().live_images(), 0u);
    EXPECT_FALSE(testing_only::frame_staged());
    EXPECT_EQ(log_count("ormel::surface: shutdown complete (vtables restored)"), 1u);
}

} // namespace
