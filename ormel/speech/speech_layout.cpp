/*
 * Turns camera, distances and times into the numbers a speech frame is made of, then into its
 * text. A head is projected to pixels and a distance, from which fades and size follow; bubbles
 * are then stacked and subtitles placed, and the results are written out as rows. Nothing is
 * remembered here: smoothed visibility and sight counters belong to the caller and are passed in.
 * The two placing functions sort and shorten the caller's vector, so they must run before the
 * frame text is built.
 */
#include "ormel/speech/speech_layout.h"

#include <algorithm>
#include <bit>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/world/rotation.h"

namespace ormel {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kNearest = 0.35f;          // metres in front of the camera
constexpr float kFullVisibility = 0.8f;    // of the distance limit
constexpr float kVisibilityPerMs = 0.004f; // the smoothing's step
constexpr u64 kSmoothingMaxMs = 1000;
constexpr float kFadeInMs = 150;
constexpr float kFadeOutMs = 400;
constexpr u32 kStackTries = 8;
constexpr float kStackGap = 4;
constexpr float kTailPx = 12; // below a bubble's box
constexpr float kSubtitleTop = 0.82f;
constexpr float kSubtitleGap = 6;

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float abs_f(float v) { return v < 0 ? -v : v; }

// Whole part toward zero, saturating at the ends of i32; NaN is 0.
i32 whole(float v) {
    // Casting NaN or an out-of-range float to i32 is undefined, so those cases are answered before
    // the cast.
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<i32>(v);
}

// The total order of f32 as integers.
i32 total_key(float v) {
    // For a negative float the shifts give the mask 0x7FFFFFFF, which reverses the order of
    // magnitudes: -1 becomes 0xC07FFFFF, below -0.5 at 0xC0FFFFFF. Positive values stay as they
    // are. NaN gets a fixed place too, which a plain float comparison would not give the sort.
    const i32 bits = std::bit_cast<i32>(v);
    return bits ^ static_cast<i32>(static_cast<u32>(bits >> 31) >> 1);
}

} // namespace

SpeechScreen speech_screen(float width, float height) {
    // A NaN size fails these comparisons as well and gets the default screen.
    if (width >= 320 && height >= 240)
        return {width, height};
    return {};
}

float speech_ui_scale(const SpeechScreen& screen) {
    const float scale = screen.height / 1080.0f;
    return scale > 0.5f ? scale : 0.5f;
}

SpeechCamera speech_camera(const CameraPose& pose) {
    const Vec3 radians{pose.rotation.x * kDegrees, pose.rotation.y * kDegrees, pose.rotation.z * kDegrees};
    const std::array<Vec3, 3> axes = rotation_matrix(radians);
    const float fov = pose.fov >= 1 && pose.fov <= 170 ? pose.fov : 50;
    double s, c;
    math::sincos(fov * 0.5f * kDegrees, s, c);
    // 0.4663 is tan 25°, half of the default 50 degrees. Half angles reach at most 85 degrees,
    // where the cosine is still about 0.087.
    const float t = c < 0.0001 ? 0.4663f : static_cast<float>(s / c);
    return {pose.position, axes[0], axes[1], axes[2], t};
}

SpeechProjection project_speech_point(const SpeechCamera& camera, const Vec3& point, const SpeechScreen& screen) {
    SpeechProjection p;
    const Vec3 d{point.x - camera.position.x, point.y - camera.position.y, point.z - camera.position.z};
    // Set before the early returns, so a point off the screen still reports its distance.
    p.distance = math::sqrt(dot(d, d));
    const float f = dot(d, camera.forward);
    // Points behind the camera would be mirrored and a depth near zero would blow up the division;
    // the negated test also turns NaN away.
    if (!(f > kNearest))
        return p;
    // The field of view is vertical, so only x is divided by the aspect ratio. Both results run
    // from -1 to 1 across the screen.
    const float x = dot(d, camera.right) / (f * camera.tan_half_fov * screen.width / screen.height);
    const float y = dot(d, camera.up) / (f * camera.tan_half_fov);
    // The limits reach slightly past the edges, so a head just outside still counts as on screen.
    if (!math::finite(x) || !math::finite(y) || abs_f(y) > 1.1f || abs_f(x) > 1.05f)
        return p;
    p.on_screen = true;
    p.x = screen.width * (0.5f + 0.5f * x);
    // Pixels count downward, hence the minus: on a 1080 high screen y = 0.5 lands at 270.
    p.y = screen.height * (0.5f - 0.5f * y);
    return p;
}

float speech_distance_visibility(float distance, float limit) {
    if (!(distance <= limit))
        return 0;
    const float full = limit * kFullVisibility;
    if (distance <= full)
        return 1;
    // With a limit of 20 the full range ends at 16, and 18 gives 0.5. The divisor is above zero
    // here, since the distance lies beyond the full range but within the limit.
    return (limit - distance) / (limit - full);
}

float smooth_speech_visibility(float current, float target, u64 elapsed_ms) {
    const float step = static_cast<float>(elapsed_ms < kSmoothingMaxMs ? elapsed_ms : kSmoothingMaxMs) *
                       kVisibilityPerMs;
    // Within one step the target itself is returned, so the value never overshoots. A 16 ms frame
    // moves it by 0.064, a full fade takes 250 ms.
    if (target > current)
        return target - current <= step ? target : current + step;
    return current - target <= step ? target : current - step;
}

float speech_time_fade(u64 now, u64 start, u64 end) {
    // The times are unsigned, so each pair is compared before subtracting; otherwise a line not
    // yet started would wrap to a huge age.
    const float in = now > start ? static_cast<float>(now - start) / kFadeInMs : 0.0f;
    const float out = end > now ? static_cast<float>(end - now) / kFadeOutMs : 0.0f;
    const float fade = in < out ? in : out;
    return fade < 1 ? fade : 1;
}

float speech_distance_factor(float distance) {
    if (distance < 8)
        return 1;
    return distance < 16 ? 0.875f : 0.75f;
}

u32 speech_size(float ui_scale, float line_size, float setting_size, float distance_factor) {
    const float s = (ui_scale < 3 ? ui_scale : 3) * line_size * setting_size * distance_factor;
    // Adding a half rounds to the nearest step of 5 percent: s = 0.875 gives 17.5 + 0.5 = 18, so
    // 90.
    const i32 size = 5 * whole(20 * s + 0.5f);
    return static_cast<u32>(size < 25 ? 25 : size > 400 ? 400 : size);
}

bool apply_sight_check(u8& state, u8& covered_count, bool covered) {
    const u8 before = state;
    if (covered) {
        // Stops at 255 so that a long covered spell cannot wrap the count back to 0.
        if (covered_count < 255)
            ++covered_count;
        // A known state needs two covered checks in a row to become covered.
        if (before == kSightUntested || covered_count >= 2)
            state = kSightCovered;
    } else {
        // One clear result is enough to show the line again, and it restarts the count of covered
        // ones.
        covered_count = 0;
        state = kSightClear;
    }
    // The first result after untested is not reported as a change.
    return before != kSightUntested && before != state;
}

SpeechBox speech_bubble_box(const SpeechDraw& b) {
    const float scale = static_cast<float>(b.size) / 100.0f;
    const float half = scale * b.text.box_width / 2;
    // y is the tip of the tail, so the box includes the tail. At size 100 a 200 × 50 text at (960,
    // 500) spans 860 to 1060 and 438 to 500.
    return {b.x - half, b.y - scale * (b.text.box_height + kTailPx), b.x + half, b.y};
}

std::optional<usize> next_overlapping_bubble(std::span<const SpeechDraw> placed, usize from, const SpeechBox& box) {
    for (usize i = from; i < placed.size(); ++i) {
        const SpeechBox o = speech_bubble_box(placed[i]);
        // Strict comparisons: boxes that only share an edge do not overlap.
        if (box.left < o.right && o.left < box.right && box.top < o.bottom && o.top < box.bottom)
            return i;
    }
    return std::nullopt;
}

void sort_speech_by_depth(std::vector<SpeechDraw>& bubbles) {
    std::stable_sort(bubbles.begin(), bubbles.end(), [](const SpeechDraw& a, const SpeechDraw& b) {
        return total_key(a.distance) < total_key(b.distance);
    });
}

void sort_speech_by_order(std::vector<SpeechDraw>& subtitles) {
    std::stable_sort(subtitles.begin(), subtitles.end(), [](const SpeechDraw& a, const SpeechDraw& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.start < b.start;
    });
}

void sort_speech_by_time_desc(std::vector<SpeechDraw>& subtitles) {
    std::stable_sort(subtitles.begin(), subtitles.end(),
                     [](const SpeechDraw& a, const SpeechDraw& b) { return a.start > b.start; });
}

void stack_speech_bubbles(std::vector<SpeechDraw>& bubbles) {
    sort_speech_by_depth(bubbles);
    if (bubbles.size() > kSpeechBubblesMax)
        bubbles.resize(kSpeechBubblesMax);
    // The nearest bubble keeps its place, and those before i are already final when i is moved.
    for (usize i = 1; i < bubbles.size(); ++i) {
        const std::span<const SpeechDraw> placed(bubbles.data(), i);
        usize from = 0;
        for (u32 tries = 0; tries < kStackTries; ++tries) {
            const std::optional<usize> hit = next_overlapping_bubble(placed, from, speech_bubble_box(bubbles[i]));
            if (!hit)
                break;
            bubbles[i].y = speech_bubble_box(placed[*hit]).top - kStackGap;
            // The search goes on behind the bubble just cleared, so each placed one is hit at most
            // once and the loop ends.
            from = *hit + 1;
        }
    }
}

void place_speech_subtitles(std::vector<SpeechDraw>& subtitles, const SpeechScreen& screen, float ui_scale) {
    // This order decides which lines survive the cut; the second sort only decides their places,
    // so the cut has to come between them.
    sort_speech_by_order(subtitles);
    if (subtitles.size() > kSpeechSubtitlesMax)
        subtitles.resize(kSpeechSubtitlesMax);
    sort_speech_by_time_desc(subtitles);
    const float gap = kSubtitleGap * (ui_scale < 3 ? ui_scale : 3);
    for (usize i = 0; i < subtitles.size(); ++i) {
        SpeechDraw& s = subtitles[i];
        s.x = screen.width / 2;
        if (i == 0) {
            s.y = kSubtitleTop * screen.height;
            continue;
        }
        const SpeechDraw& below = subtitles[i - 1];
        // y is a subtitle's bottom, so the next one up clears the scaled height of the one below
        // plus the gap: 885.6 with height 40 and gap 6 gives 839.6.
        s.y = below.y - (gap + static_cast<float>(below.size) / 100.0f * below.text.box_height);
    }
}

std::string speech_frame_text(std::span<const SpeechDraw> bubbles, std::span<const SpeechDraw> subtitles) {
    std::string out;
    auto line = [&](const SpeechDraw& d) {
        if (!out.empty())
            out += '\n';
        // Fractions are cut toward zero and alpha goes out as a percentage, so movements below a
        // pixel often leave the text unchanged.
        out += format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", d.kind == kSpeechBubble ? "b" : "s", whole(d.x),
                      whole(d.y), d.size, whole(d.alpha * 100), d.colour, whole(d.text.box_width),
                      whole(d.text.box_height), whole(d.text.name_height), d.text.name_tag, d.text.rows);
    };
    for (const SpeechDraw& b : bubbles)
        line(b);
    for (const SpeechDraw& s : subtitles)
        line(s);
    return out;
}

} // namespace ormel
