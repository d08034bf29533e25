// Where and how big speech is drawn: the camera's projection of a speaker's head, the
// fades by distance and time, sizes, the stacking of bubbles, the places of
// subtitles, and the frame text the speech movie takes. Pure arithmetic on the
// library's own float helpers, so both builds give the same numbers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/game/world/cameras.h"
#include "ormel/speech/speech_text.h"

namespace ormel {

struct SpeechScreen {
    float width = 1920;
    float height = 1080;
};

// The UI size when it is at least 320 × 240, else 1920 × 1080.
SpeechScreen speech_screen(float width, float height);
// height / 1080, at least 0.5.
float speech_ui_scale(const SpeechScreen& screen);

// The camera as the projection uses it: where it is, its axes and tan(half the
// vertical field of view).
struct SpeechCamera {
    Vec3 position;
    Vec3 right;
    Vec3 forward;
    Vec3 up;
    float tan_half_fov = 0;
};
// The game's rotation is in degrees, as is its field of view; a field of view outside
// 1 to 170 degrees counts as 50.
SpeechCamera speech_camera(const CameraPose& pose);

struct SpeechProjection {
    bool on_screen = false;
    float x = 0; // pixels
    float y = 0;
    float distance = 0; // metres from the camera
};
SpeechProjection project_speech_point(const SpeechCamera& camera, const Vec3& point, const SpeechScreen& screen);

// 1 within 80 % of the distance limit, falling linearly to 0 at the limit, 0 beyond.
float speech_distance_visibility(float distance, float limit);
// Moves toward the target by at most 0.004 per millisecond (elapsed capped at 1000).
float smooth_speech_visibility(float current, float target, u64 elapsed_ms);
// min((now − start) / 150, (end − now) / 400), at most 1 and at least 0.
float speech_time_fade(u64 now, u64 start, u64 end);
// clamp(5 × whole(20 × s + 0.5), 25, 400), s = min(UI scale, 3) × line size × setting
// size × the distance factor.
u32 speech_size(float ui_scale, float line_size, float setting_size, float distance_factor);
// 1 below 8 m, 0.875 from 8 to 16 m, 0.75 from 16 m.
float speech_distance_factor(float distance);

// The line of sight of a shown line: 2 not tested yet, 1 in sight, 0 covered.
inline constexpr u8 kSightUntested = 2;
inline constexpr u8 kSightClear = 1;
inline constexpr u8 kSightCovered = 0;
// Applies one check's result; answers true when the state changed between known
// states (in sight and covered). One covered result after a known state leaves it.
bool apply_sight_check(u8& state, u8& covered_count, bool covered);

// One entry of the frame.
struct SpeechDraw {
    WrappedLine text;
    u64 start = 0;
    float x = 0; // bubble: the bottom centre of the box; subtitle: centre and bottom
    float y = 0;
    u32 size = 100; // percent
    float alpha = 1;
    u32 colour = 0;
    float distance = 0;
    u8 kind = 1; // 1 bubble, 0 subtitle
    u8 priority = 0;
};
inline constexpr u8 kSpeechBubble = 1;
inline constexpr u8 kSpeechSubtitle = 0;
inline constexpr usize kSpeechBubblesMax = 8;
inline constexpr usize kSpeechSubtitlesMax = 2;

struct SpeechBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};
SpeechBox speech_bubble_box(const SpeechDraw& bubble);
// The first of placed[from..] whose box overlaps the box.
std::optional<usize> next_overlapping_bubble(std::span<const SpeechDraw> placed, usize from, const SpeechBox& box);

void sort_speech_by_depth(std::vector<SpeechDraw>& bubbles);
void sort_speech_by_order(std::vector<SpeechDraw>& subtitles);
void sort_speech_by_time_desc(std::vector<SpeechDraw>& subtitles);

// The 8 nearest, each after the first moved up above the bubbles it overlaps.
void stack_speech_bubbles(std::vector<SpeechDraw>& bubbles);
// The 2 first by priority and start, newest lowest, stacked up from 82 % of the height.
void place_speech_subtitles(std::vector<SpeechDraw>& subtitles, const SpeechScreen& screen, float ui_scale);

// One line per entry joined by LF, 11 TAB-separated fields each.
std::string speech_frame_text(std::span<const SpeechDraw> bubbles, std::span<const SpeechDraw> subtitles);

} // namespace ormel
