// Where and how big speech is drawn: projection, fades, sizes, the line of sight's
// states, stacking bubbles, placing subtitles and the frame text.
#include <gtest/gtest.h>

#include <set>

#include "ormel/speech/speech_layout.h"

namespace {

using namespace ormel;

// Pins down the arithmetic between a speaker's place in the world and the text sent to the movie,
// using plain functions with no game behind them. A point goes through the camera and the
// projection to pixels and a distance; distance, time and sight then decide how visible and how
// large a line is. Bubbles are stacked, subtitles are placed, and both end up in one frame text.
// What lasts between frames, such as the visibility and the run of covered checks, is handed in by
// the caller.
TEST(SpeechLayout, VisibilityFallsOverTheLastFifthOfTheDistance) {
    EXPECT_EQ(speech_distance_visibility(18, 25), 1);
    EXPECT_EQ(speech_distance_visibility(20, 25), 1);
    // The last fifth of 25 m starts at 20 m, so 22.5 m is halfway down: (25 - 22.5) / 5 = 0.5.
    EXPECT_FLOAT_EQ(speech_distance_visibility(22.5f, 25), 0.5f);
    EXPECT_EQ(speech_distance_visibility(25, 25), 0);
    EXPECT_EQ(speech_distance_visibility(26, 25), 0);
    // NaN compares false with every number, so a range check written the wrong way round would let
    // it through as visible; it has to count as out of range.
    EXPECT_EQ(speech_distance_visibility(__builtin_nanf(""), 25), 0);

    // The step is 0.004 a millisecond: 100 ms moves 0.4 and 50 ms moves 0.2. From 0.9 the same 0.4
    // would overshoot, so it stops at the target.
    EXPECT_FLOAT_EQ(smooth_speech_visibility(0, 1, 100), 0.4f);
    EXPECT_EQ(smooth_speech_visibility(0.9f, 1, 100), 1);
    EXPECT_FLOAT_EQ(smooth_speech_visibility(1, 0, 50), 0.8f);
    EXPECT_EQ(smooth_speech_visibility(0, 1, 60000), 1); // capped at 1000 ms: 4 steps of the way

    // The line runs from 1000 to 5000. It is half visible 75 ms after its start and again 200 ms
    // before its end, so it comes in faster than it goes out.
    EXPECT_FLOAT_EQ(speech_time_fade(1075, 1000, 5000), 0.5f);
    EXPECT_EQ(speech_time_fade(3000, 1000, 5000), 1);
    EXPECT_FLOAT_EQ(speech_time_fade(4800, 1000, 5000), 0.5f);
    EXPECT_EQ(speech_time_fade(5200, 1000, 5000), 0);
}

TEST(SpeechLayout, SizesByDistanceAndScreen) {
    struct Case {
        float height, distance;
        u32 size;
    };
    // The scale is the height over 1080, held between 0.5 and 3: 5000 / 1080 is about 4.6 and
    // gives 300, 480 / 1080 is about 0.44 and gives 50. Distance multiplies that by 1, 0.9 from 8
    // m and 0.75 from 16 m, so 2160 at 20 m gives 2 * 0.75 * 100 = 150.
    const Case cases[] = {{1080, 5, 100}, {1080, 8, 90},   {1080, 10, 90}, {1080, 16, 75}, {1080, 20, 75},
                          {2160, 5, 200}, {2160, 20, 150}, {5000, 5, 300}, {480, 5, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.distance);
        const float scale = speech_ui_scale(speech_screen(1920, c.height));
        EXPECT_EQ(speech_size(scale, 1, 1, speech_distance_factor(c.distance)), c.size);
    }
    EXPECT_EQ(speech_size(1, 0.5f, 0.5f, 1), 25);
    // 3 * 2 * 2 would be 1200 percent; the size stops at 400.
    EXPECT_EQ(speech_size(3, 2, 2, 1), 400);
    // A UI size too small to believe is taken as 1920 × 1080.
    EXPECT_EQ(speech_screen(300, 1080).width, 1920);
    EXPECT_EQ(speech_screen(1920, 200).height, 1080);
}

TEST(SpeechLayout, TheProjectionPlacesPointsInFrontOfTheCamera) {
    const SpeechScreen screen{1920, 1080};
    const SpeechCamera ahead = speech_camera({{0, 0, 0}, {0, 0, 0}, 50});
    EXPECT_NEAR(ahead.tan_half_fov, 0.46631f, 1e-5f);
    const SpeechProjection centre = project_speech_point(ahead, {0, 10, 0}, screen);
    EXPECT_TRUE(centre.on_screen);
    EXPECT_FLOAT_EQ(centre.x, 960);
    EXPECT_FLOAT_EQ(centre.y, 540);
    EXPECT_FLOAT_EQ(centre.distance, 10);
    // Up and right of the centre, by the field of view and the screen's aspect.
    const SpeechProjection off = project_speech_point(ahead, {1, 10, 1}, screen);
    // The width reached at depth 10 is 10 * 0.46631 * 16 / 9 = 8.29 to each side, so 1 m right is
    // 960 / 8.29, about 116 px. One metre up is 540 / 4.663, also about 116 px, so the picture is
    // not stretched.
    EXPECT_NEAR(off.x, 960 * (1 + 1 / (10 * 0.46631f * 16 / 9)), 0.01f);
    EXPECT_NEAR(off.y, 540 * (1 - 1 / (10 * 0.46631f)), 0.01f);
    struct Case {
        Vec3 point;
        bool on_screen;
    };
    // At depth 10 the view reaches 8.29 m sideways and 4.66 m up. A point 5 m up is therefore
    // slightly past the edge and still counts as on screen, while 9 m sideways and 6 m up do not.
    // In depth, 0.3 m is too near and 0.4 m is enough.
    const Case cases[] = {{{0, -10, 0}, false}, {{0, 0.3f, 0}, false}, {{0, 0.4f, 0}, true},
                          {{9, 10, 0}, false},  {{0, 10, 6}, false},   {{8, 10, 5}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        EXPECT_EQ(project_speech_point(ahead, c.point, screen).on_screen, c.on_screen);
    }
    // The game's angles are degrees: turned 90 degrees left the camera looks along -x.
    const SpeechCamera left = speech_camera({{0, 0, 0}, {0, 0, 90}, 50});
    const SpeechProjection p = project_speech_point(left, {-10, 0, 0}, screen);
    EXPECT_TRUE(p.on_screen);
    EXPECT_NEAR(p.x, 960, 0.01f);
    // A field of view the game should not give counts as 50 degrees.
    EXPECT_EQ(speech_camera({{}, {}, 0}).tan_half_fov, ahead.tan_half_fov);
    EXPECT_EQ(speech_camera({{}, {}, 200}).tan_half_fov, ahead.tan_half_fov);
}

TEST(SpeechLayout, TwoCoveredChecksInARowHideAKnownLine) {
    struct Step {
        bool covered;
        u8 state;
        bool changed;
    };
    // Not tested yet takes the first answer at once, without a log line.
    const Step steps[] = {{true, kSightCovered, false}, {false, kSightClear, true}, {true, kSightClear, false},
                          {false, kSightClear, false},  {true, kSightClear, false}, {true, kSightCovered, true},
                          {true, kSightCovered, false}, {false, kSightClear, true}};
    // Both values are updated by the call and carry over between steps. The clear check in step
    // four breaks the run begun in step three, so step five is a first covered check again and
    // only step six hides the line.
    u8 state = kSightUntested, count = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(apply_sight_check(state, count, s.covered), s.changed);
        EXPECT_EQ(state, s.state);
    }
    u8 clear = kSightUntested;
    EXPECT_FALSE(apply_sight_check(clear, count, false));
    EXPECT_EQ(clear, kSightClear);
    u8 many = 255;
    u8 st = kSightCovered;
    apply_sight_check(st, many, true);
    // The count has to stay at the top of its u8; wrapping to 0 would make a long covered line
    // look like a new run.
    EXPECT_EQ(many, 255);
}

// By default every bubble gets the same place, so they all collide and only the distance tells
// them apart.
SpeechDraw bubble(float distance, float x = 960, float y = 500) {
    SpeechDraw d;
    d.text = WrappedLine{"", "hi", 1, 100, 48, 0};
    d.distance = distance;
    d.x = x;
    d.y = y;
    return d;
}

TEST(SpeechLayout, OnlyTheEightNearestBubblesAreStackedWithoutOverlap) {
    std::vector<SpeechDraw> bubbles;
    const float distances[] = {12, 3, 9, 30, 5, 7, 22, 1, 15, 4, 11, 2};
    for (float d : distances)
        bubbles.push_back(bubble(d));
    stack_speech_bubbles(bubbles);
    ASSERT_EQ(bubbles.size(), 8u);
    const float nearest[] = {1, 2, 3, 4, 5, 7, 9, 11};
    for (usize i = 0; i < 8; ++i) {
        EXPECT_EQ(bubbles[i].distance, nearest[i]);
        // Each sits 4 px above the one before it: 60 px of box and tail, and the gap.
        EXPECT_FLOAT_EQ(bubbles[i].y, 500 - 64 * static_cast<float>(i));
        if (i > 0) {
            EXPECT_FALSE(next_overlapping_bubble(std::span(bubbles.data(), i), 0, speech_bubble_box(bubbles[i])));
        }
    }
    // Bubbles side by side stay where they are.
    std::vector<SpeechDraw> apart = {bubble(2, 200), bubble(3, 400)};
    stack_speech_bubbles(apart);
    EXPECT_EQ(apart[1].y, 500);
    // The search goes on from the bubble it moved above.
    const std::vector<SpeechDraw> placed = {bubble(1, 200), bubble(1, 960), bubble(1, 960, 436)};
    SpeechBox box = speech_bubble_box(bubble(2));
    EXPECT_EQ(next_overlapping_bubble(placed, 0, box), 1u);
    EXPECT_EQ(next_overlapping_bubble(placed, 2, box), std::nullopt);
}

TEST(SpeechLayout, TwoSubtitlesOfTheHighestPriorityTheNewestLowest) {
    auto subtitle = [](u8 priority, u64 start, std::string rows) {
        SpeechDraw d;
        d.kind = kSpeechSubtitle;
        d.text = WrappedLine{"", std::move(rows), 1, 200, 48, 0};
        d.priority = priority;
        d.start = start;
        return d;
    };
    // The newest has the lowest priority and is dropped. Of the two kept, the place goes by start
    // and not by priority: 300 is later than 100, so "second" gets the lower place.
    std::vector<SpeechDraw> subs = {subtitle(1, 100, "first"), subtitle(2, 300, "second"), subtitle(0, 500, "third")};
    place_speech_subtitles(subs, {1920, 1080}, 1);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].text.rows, "second");
    EXPECT_FLOAT_EQ(subs[0].y, 0.82f * 1080);
    EXPECT_EQ(subs[1].text.rows, "first");
    EXPECT_FLOAT_EQ(subs[1].y, 0.82f * 1080 - (6 + 48));
    EXPECT_FLOAT_EQ(subs[1].x, 960);

    // Equal priority: the earlier starts are kept.
    std::vector<SpeechDraw> same = {subtitle(1, 300, "c"), subtitle(1, 100, "a"), subtitle(1, 200, "b")};
    // The starts 100 and 200 are kept and 300 is dropped; only then are the two ordered newest
    // first, which puts "b" at index 0.
    place_speech_subtitles(same, {1920, 1080}, 1);
    EXPECT_EQ(same[0].text.rows, "b");
    EXPECT_EQ(same[1].text.rows, "a");
}

TEST(SpeechLayout, FrameTexts) {
    SpeechDraw b = bubble(4, 960.7f, 400.2f);
    b.text = WrappedLine{"\xE2\x98\x85 Rico", "Get in\rthe car", 2, 150, 94, 22};
    b.colour = 0x9FC3EA;
    b.alpha = 0.5f;
    b.size = 90;
    SpeechDraw s = b;
    s.kind = kSpeechSubtitle;
    s.x = 960;
    s.y = 885.6f;
    s.alpha = 1;
    s.size = 100;
    s.text = WrappedLine{"", "Not now.", 1, 120, 48, 0};
    // Bubbles come before subtitles, with tabs between fields, a newline between lines and a
    // carriage return between rows of one text. Pixels lose their fraction (960.7 becomes 960,
    // 885.6 becomes 885), alpha 0.5 is written as 50 and the colour 0x9FC3EA in decimal as
    // 10470378. An empty name still keeps its field, hence the two tabs before "Not now."
    EXPECT_EQ(speech_frame_text(std::span(&b, 1), std::span(&s, 1)),
              "b\t960\t400\t90\t50\t10470378\t150\t94\t22\t\xE2\x98\x85 Rico\tGet in\rthe car\n"
              "s\t960\t885\t100\t100\t10470378\t120\t48\t0\t\tNot now.");
    EXPECT_EQ(speech_frame_text({}, {}), "");
    // Places far off the screen saturate.
    b.x = 1e12f;
    b.y = -1e12f;
    // Converting a float outside the integer's range is undefined in C++, so the value must be
    // clamped before the cast. The 25 characters reach up to the tab after y.
    EXPECT_EQ(speech_frame_text(std::span(&b, 1), {}).substr(0, 25), "b\t2147483647\t-2147483648\t");
}

} // namespace
