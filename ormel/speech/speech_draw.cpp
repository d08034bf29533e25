/*
 * Draws the lines that speakers on the board are saying, as bubbles over their heads or as
 * subtitles, through a movie scene that takes each frame as one text. speech_draw_phase leads into
 * draw_speech, which checks what hides the lines, keeps the movie going, reads screen and camera,
 * and lets draw_line add each line to the frame. push_speech_frame then sends the frame if it
 * changed. SpeechDrawState carries the scene, the last frame taken and the hide reason between
 * frames, while sight, mode and visibility stay with each ShownLine. If the movie fails, lines go
 * to the game's own subtitles.
 */
#include "ormel/speech/speech_draw.h"

#include <atomic>
#include <vector>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/fnv1a.h"
#include "ormel-rt/game_build/speech.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/cameras.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/probes.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/movie/movie_game.h"
#include "ormel/runtime.h"
#include "ormel/speech/board.h"
#include "ormel/speech/speech_game.h"
#include "ormel/speech/speech_layout.h"
#include "ormel/speech/subtitle_takedown.h"
#include "ormel-rt/bus/words.h"
#include "movies.gen.h"
#include "ormel/movie/movie_calls.h"
#include "ormel/movie/movie_text.h"

namespace ormel {

namespace {

constexpr u64 kHideCheckMs = 250;
constexpr u64 kPausedAfterMs = 300;
constexpr u64 kStatusMs = 10000;
constexpr u64 kSightCheckMs = 400;
// The allowance is shared by all speakers of a frame: ten newly shown lines need at least five
// frames until each has had its first check.
constexpr u32 kSightChecksPerFrame = 2;
constexpr u32 kMovieNumbers = 256;
constexpr u32 kMovieIdBase = 0x4F524D4C;
// Each mod has 256 ids, as many as there are movie numbers: mod 0 has the base plus 0x100 to
// 0x1FF, and mod 1 starts at 0x200. With more numbers than this step, the ids of two mods would
// overlap.
constexpr u32 kMovieIdStep = 0x100;
constexpr u32 kProbeFlags = 19;
constexpr float kHeadAbovePosition = 0.7f; // without a head bone
constexpr float kAnchorAboveHead = 0.32f;
constexpr float kProbeAboveHead = 0.25f;
constexpr float kProbeEndSlack = 0.6f;
constexpr float kAlphaMin = 0.02f;
constexpr u32 kBubbleWidth = 360;
constexpr u64 kBubbleRows = 4;
constexpr u32 kSubtitleWidth = 900;
constexpr u64 kSubtitleRows = 2;

// Movie numbers are shared by every speech scene of the process: the counter hands
// out new ones, the set says which are held.
constinit std::atomic<u32> g_movie_counter{0};
constinit std::atomic<u64> g_movie_used[kMovieNumbers / 64] = {};

// One bit per number: 70 is bit 6 of word 1. A number must be below kMovieNumbers, as the array is
// not checked.
bool number_used(u32 k) { return (g_movie_used[k / 64].load(std::memory_order_acquire) >> (k % 64)) & 1; }
void mark_number(u32 k) { g_movie_used[k / 64].fetch_or(u64{1} << (k % 64), std::memory_order_acq_rel); }
void free_number(u32 k) { g_movie_used[k / 64].fetch_and(~(u64{1} << (k % 64)), std::memory_order_acq_rel); }

std::span<const u8> speech_movie_bytes() {
    return {assets::speech_movie, static_cast<usize>(assets::speech_movie_size)};
}

using HashNameFn = u32(ORMEL_MSABI*)(u32 one, const char* name);

// The game's own hash function is used so that the result can be compared with the name hash its
// scenes hold.
u32 game_name_hash(const std::string& name) {
    return game_function<HashNameFn>(game_build::kFnHashName)(1, name.c_str());
}

// A scene left by an earlier load of this mod takes over; else a new one under the
// first free number.
Result<MovieScene> speech_scene_for(u16 mod_index, u32& number) {
    const u64 manager = ui_manager();
    if (!manager)
        return Error::failed("the game's UI isn't up yet");
    const u32 base = speech_movie_id_base(mod_index);
    for (u32 k = 0; k < kMovieNumbers; ++k) {
        if (number_used(k))
            continue;
        const std::optional<u64> found = find_movie_scene(manager, base + k);
        if (!found)
            continue;
        std::string name = speech_scene_name(mod_index, k);
        // The id alone is not enough. The name includes a hash of the movie's bytes, so a scene
        // made from different movie content is not taken over; the loop below then passes over its
        // id, which is still in use.
        if (scene_name_hash(*found) != game_name_hash(name))
            continue;
        MovieScene scene;
        scene.name = std::move(name);
        scene.view = game_read<u64>(*found + game_build::kSceneViewField);
        scene.ui_manager = manager;
        scene.movie_id = base + k;
        mark_number(k);
        number = k;
        return scene;
    }
    // The counter only rises, so each pass uses up a number, even when its id is occupied or
    // creating the scene fails. That also bounds the loop: at 256 it gives up. The number is
    // marked as held only once the scene exists.
    for (;;) {
        const u32 k = g_movie_counter.fetch_add(1, std::memory_order_acq_rel);
        if (k >= kMovieNumbers)
            return Error::failed("too many movies");
        if (find_movie_scene(manager, base + k))
            continue;
        MovieScene scene = TRY(movie_scene_create(speech_movie_bytes(), speech_scene_name(mod_index, k), base + k));
        mark_number(k);
        number = k;
        return scene;
    }
}

void speech_log(SpeechState& speech, std::string_view line) {
    if (take_speech_log_line(speech))
        log_line(line);
}

template <typename... A>
void speech_log_fmt(SpeechState& speech, std::string_view fmt, const A&... args) {
    // The caller has already worked out the arguments, so calls among them run even when the log
    // is full; only the formatting and writing are saved.
    if (take_speech_log_line(speech))
        log_fmt(fmt, args...);
}

// Step 4: the scene made, then made live once its movie has loaded.
void keep_speech_movie(SpeechDrawState& d, SpeechState& speech) {
    // Runs on every frame that has lines and works in stages: one call makes the scene, later ones
    // return early until it has loaded, and then it is made ready. After a failure nothing more is
    // tried.
    if (d.failed)
        return;
    if (!d.scene) {
        u32 number = kNoSpeechMovie;
        Result<MovieScene> made = speech_scene_for(ORMEL_LINK.mod_index(), number);
        if (made.is_error()) {
            speech_log_fmt(speech, "speech: no movie ({}); lines go to the game's subtitles", made.error().text());
            d.failed = true;
            return;
        }
        d.scene = made.release_value();
        d.movie_number = number;
        // Goes straight to log_line, so it neither uses the speech log's allowance nor is held
        // back by it.
        log_line("speech: movie loaded (this mod draws every mod's speech lines)");
    }
    if (d.scene->live || !movie_scene_loaded(*d.scene))
        return;
    // Both answers only feed the log. An error in either doesn't give the movie up; only
    // movie_scene_ready decides that.
    Result<MovieValue> stage = get_movie_variable(*d.scene, "root.speech_stage");
    const MovieArg empty = MovieArg::of_text("");
    Result<MovieValue> cleared = call_movie_method(*d.scene, "root.speech_frame", std::span(&empty, 1));
    auto shown = [](const Result<MovieValue>& r) { return r.is_ok() ? fmt_movie_value(r.value()) : r.error().debug(); };
    speech_log_fmt(speech, "speech: movie ready (set up: {}, empty frame: {})", shown(stage), shown(cleared));
    const Status ready = movie_scene_ready(*d.scene);
    if (ready.is_error()) {
        speech_log_fmt(speech, "speech: movie can't be shown ({}); lines go to the game's subtitles",
                       ready.error().text());
        d.failed = true;
    }
}

// False for a movie that is still loading as well as for a failed one. draw_line tells them apart
// by d.failed, since only a failed movie sends lines to the game's subtitles.
bool movie_usable(const SpeechDrawState& d) { return !d.failed && d.scene && movie_scene_loaded(*d.scene); }

bool text_prompt_shown(const RuntimeState& state) {
    for (const MenuHost& h : state.menu_hosts)
        if (h.prompt)
            return true;
    return false;
}

// Step 3: why nothing may be drawn now, empty when nothing hides the lines.
std::string_view hiding_reason(RuntimeState& state, SpeechDrawState& d, u64 now) {
    // A pause shows as a frame value that stops changing. As this runs every 250 ms, a value last
    // seen to change at 1000 is still too fresh at 1250 and counts as paused at 1500. The first
    // call only records the value.
    if (const std::optional<u32> frame = game_frame_value()) {
        if (!d.pause_seen || *frame != d.pause_value) {
            d.pause_seen = true;
            d.pause_value = *frame;
            d.pause_since = now;
        }
        if (now - d.pause_since >= kPausedAfterMs)
            return "game paused";
    }
    if (cutscene_running())
        return "cutscene";
    bool bus_menu = false;
    {
        // The block ends the borrow before menus_take_no_input is handed the whole state.
        auto ctx = state.context.borrow_shared();
        bus_menu = bus_menu_open(ctx->bus.block, now);
    }
    // This mod's own menus count too: without a bus nothing else would tell.
    if (bus_menu || text_prompt_shown(state) || !menus_take_no_input(state, now))
        return "menu";
    return {};
}

std::string subtitle_text(const BoardLine& line) {
    const std::string text = speech_safe_text(line.text);
    const std::string name = speech_safe_text(line.speaker);
    return name.empty() ? text : name + ": " + text;
}

struct Frame {
    std::vector<SpeechDraw> bubbles;
    std::vector<SpeechDraw> subtitles;
};

// What draw_line needs to know about the frame, gathered once for all speakers. Only probes_left
// changes along the way, so speakers earlier on the board draw on it first.
struct FrameContext {
    SpeechScreen screen;
    float ui_scale = 1;
    SpeechCamera camera;
    std::optional<Vehicle> player_vehicle;
    u32 probes_left = kSightChecksPerFrame;
    bool usable = false;
    u64 elapsed = 0;
    bool first_frame = true;
};

// Tries the head, then a point above the ped's position. With neither, draw_line skips the line
// for this frame but keeps the speaker.
std::optional<Vec3> head_point(const Ped& ped) {
    if (Result<Vec3> head = ped_head_position(ped); head.is_ok())
        return head.value();
    if (Result<Vec3> at = ped_position(ped); at.is_ok())
        return Vec3{at.value().x, at.value().y, at.value().z + kHeadAbovePosition};
    return std::nullopt;
}

// One probe from the camera to just above the head; none when the game gave no answer.
std::optional<bool> probe_covered(const FrameContext& f, const Ped& ped, const Vec3& head) {
    const Vec3 end{head.x, head.y, head.z + kProbeAboveHead};
    std::optional<Entity> ignore;
    if (f.player_vehicle)
        ignore = f.player_vehicle->entity();
    Result<std::optional<ProbeHit>> hit = shape_probe(f.camera.position, end, kProbeFlags, ignore);
    if (hit.is_error())
        return std::nullopt;
    if (!hit.value())
        return false;
    const ProbeHit& h = *hit.value();
    // A hit this close to the end still counts as clear. One 0.5 away gives 0.25 against 0.36, so
    // it doesn't cover the ped; one 0.7 away gives 0.49 and goes on to the next test.
    if (math::distance_sq(h.position, end) <= kProbeEndSlack * kProbeEndSlack)
        return false;
    // The vehicle the ped sits in doesn't cover it. The player's own vehicle needs no such test,
    // because the probe was told to ignore it.
    if (h.entity) {
        Result<std::optional<Vehicle>> sits = ped_vehicle(ped);
        if (sits.is_ok() && sits.value() && sits.value()->entity() == *h.entity)
            return false;
    }
    return true;
}

// `v` says whether the ped can be seen. Settings 1 and 2 override the line's own mode, and 0
// respects it. For an automatic line under setting 0, a visible ped gives a bubble; a covered one
// gives a subtitle at priority 2 but Hidden at priority 0. A line bound to bubbles is hidden when
// unseen, whatever its priority.
SpeechMode choose_mode(u8 setting, const BoardLine& line, bool v) {
    const bool priority = line.priority > 0;
    if (setting == 2 || (setting == 0 && line.mode == 2))
        return v || priority ? SpeechMode::Subtitle : SpeechMode::Hidden;
    if (setting == 1 || (setting == 0 && line.mode == 1))
        return v ? SpeechMode::Bubble : SpeechMode::Hidden;
    if (v)
        return SpeechMode::Bubble;
    return priority ? SpeechMode::Subtitle : SpeechMode::Hidden;
}

std::string_view sight_debug(u8 sight) {
    return sight == kSightUntested ? "None" : sight == kSightClear ? "Some(true)" : "Some(false)";
}

// Step 7 for one speaker: false when its ped is gone.
bool draw_line(RuntimeState& state, FrameContext& f, Frame& frame, Speaker& speaker, u64 now) {
    // The caller must have checked that `shown` is filled. True covers lines that draw nothing as
    // well; only false makes draw_speech clear the speaker.
    ShownLine& shown = *speaker.shown;
    SpeechDrawState& d = state.speech_draw;
    SpeechState& speech = state.speech;
    const std::optional<Ped> ped = Ped::of_object(speaker.entity);
    // The address may by now belong to another ped, so the handle has to match too.
    if (!ped || ped->handle() != speaker.handle)
        return false;
    const std::optional<Vec3> head = head_point(*ped);
    if (!head)
        return true;
    const Vec3 anchor{head->x, head->y, head->z + kAnchorAboveHead};
    const SpeechProjection p = project_speech_point(f.camera, anchor, f.screen);
    const float limit = state.settings.speech_distance;
    const bool within = p.distance <= limit;

    // Probes are spent only on points that are on screen and near enough. An untested line doesn't
    // wait for the 400 ms. When the game gives no answer, the check is still used up: an untested
    // line tries again on a later frame, a tested one keeps its sight until its next turn.
    if (p.on_screen && within && f.probes_left > 0 &&
        (shown.sight == kSightUntested || now >= shown.last_sight_check + kSightCheckMs)) {
        --f.probes_left;
        shown.last_sight_check = now;
        if (const std::optional<bool> covered = probe_covered(f, *ped, *head)) {
            if (apply_sight_check(shown.sight, shown.covered_count, *covered))
                speech_log_fmt(speech, "speech: ped {:#x} {}", speaker.entity,
                               shown.sight == kSightCovered ? "out of sight (covered)" : "back in sight");
        }
    }

    // A line the allowance has not tested yet waits for its first check before its
    // mode is chosen; one off screen or too far is decided at once.
    const bool waits = p.on_screen && within && shown.sight == kSightUntested;
    // True only in the call that chooses the mode. It also lets a bubble start at its full target
    // visibility below instead of easing up from 0.
    const bool first = shown.mode == SpeechMode::Undecided && !waits;
    if (shown.mode == SpeechMode::Undecided && waits)
        return true;
    if (first) {
        const bool v = p.on_screen && within && shown.sight == kSightClear;
        shown.mode = choose_mode(state.settings.speech_mode, shown.line, v);
        speech_log_fmt(speech, "speech: ped {:#x} line shown as {} ({:.1} m, on screen {}, line of sight {})",
                       speaker.entity, fmt_speech_mode(shown.mode), p.distance, p.on_screen, sight_debug(shown.sight));
    }
    if (shown.mode == SpeechMode::Hidden)
        return true;
    const float fade = speech_time_fade(now, shown.start, shown.end);

    if (!f.usable) {
        // The subtitle is put up once, for bubbles too, since there is no movie to draw them. If
        // the game doesn't show it, subtitle_shown stays 0 and the next frame tries again.
        if (d.failed && !shown.subtitle_shown) {
            // Both times are unsigned: with an end of 5000 and now at 5200, a plain subtraction
            // would wrap to a huge duration, so the time left is 0.
            const u64 left = shown.end > now ? shown.end - now : 0;
            const SubtitleShown s = show_subtitle(subtitle_text(shown.line), static_cast<u32>(left));
            if (s.shown) {
                shown.subtitle_shown = 1;
                shown.subtitle_id = s.answer;
            }
        }
        return true;
    }

    SpeechDraw draw;
    draw.start = shown.start;
    draw.colour = shown.line.colour;
    draw.priority = shown.line.priority;
    draw.distance = p.distance;
    const std::string name_tag = speech_line_text(shown.line);
    const std::string text = speech_safe_text(shown.line.text);
    // Subtitles ignore distance and sight once the mode is chosen; only the time fade dims them.
    // Their height on the screen is left to place_speech_subtitles.
    if (shown.mode == SpeechMode::Subtitle) {
        draw.kind = kSpeechSubtitle;
        draw.text = wrap_speech_text(name_tag, text, kSubtitleWidth, kSubtitleRows);
        draw.size = speech_size(f.ui_scale, shown.line.size, state.settings.speech_size, 1);
        draw.x = f.screen.width / 2;
        draw.alpha = fade;
        frame.subtitles.push_back(std::move(draw));
        return true;
    }

    const bool covered = shown.sight == kSightCovered;
    const float target = p.on_screen && !covered ? speech_distance_visibility(p.distance, limit) : 0.0f;
    // Updated before the off-screen return, so a bubble that leaves the screen fades meanwhile and
    // doesn't come back at its old strength. The very first frame has no earlier one to smooth
    // from.
    shown.visibility = first || f.first_frame ? target : smooth_speech_visibility(shown.visibility, target, f.elapsed);
    if (!p.on_screen) {
        ++d.skipped_off_screen;
        return true;
    }
    // Not tested yet: not drawn until the allowance reaches it.
    if (shown.sight == kSightUntested)
        return true;
    // The two factors multiply: 0.5 visibility at half fade gives 0.25, while 0.1 times 0.1 is
    // 0.01 and falls below the limit.
    draw.alpha = shown.visibility * fade;
    if (draw.alpha < kAlphaMin) {
        if (covered)
            ++d.skipped_covered;
        else if (!within)
            ++d.skipped_far;
        else
            ++d.skipped_fading;
        return true;
    }
    draw.kind = kSpeechBubble;
    draw.text = wrap_speech_text(name_tag, text, kBubbleWidth, kBubbleRows);
    draw.size = speech_size(f.ui_scale, shown.line.size, state.settings.speech_size, speech_distance_factor(p.distance));
    draw.x = p.x;
    draw.y = p.y;
    frame.bubbles.push_back(std::move(draw));
    return true;
}

void status_line(RuntimeState& state, u64 now) {
    SpeechDrawState& d = state.speech_draw;
    if (now < d.next_status)
        return;
    d.next_status = now + kStatusMs;
    usize saying = 0, waiting = 0;
    for (const Speaker& s : state.speech.board.speakers) {
        saying += s.shown ? 1 : 0;
        waiting += s.queue.size();
    }
    speech_log_fmt(state.speech,
                   "speech: {} line(s) being said, {} waiting, {} drawn (bubble steps skipped: {} off screen, {} "
                   "covered, {} far, {} fading); frame: {:?}",
                   saying, waiting, d.lines_drawn, d.skipped_off_screen, d.skipped_covered, d.skipped_far,
                   d.skipped_fading, std::string_view(d.last_frame));
    // The counts cover the time since the last status, so they start over here even when the log
    // was full and nothing was written.
    d.skipped_off_screen = d.skipped_covered = d.skipped_far = d.skipped_fading = 0;
}

void draw_speech(RuntimeState& state, u64 now, bool draws) {
    SpeechDrawState& d = state.speech_draw;
    SpeechState& speech = state.speech;
    // 1.-2. Nothing to draw: an empty frame.
    bool any = false;
    // Waiting lines count too, so the hide checks and the movie's loading go on in the pause
    // between two lines.
    for (const Speaker& s : speech.board.speakers)
        any = any || s.shown || !s.queue.empty();
    // Without a game image there is no one to draw over.
    if (!draws || !any || !game_address_ok(game_image_base())) {
        push_speech_frame(d, speech, "");
        return;
    }
    // 3. What hides the lines, looked at every 250 ms.
    if (now >= d.next_hide_check) {
        // Between checks the last reason stands, so lines can appear or vanish up to 250 ms late.
        d.next_hide_check = now + kHideCheckMs;
        const std::string_view reason = hiding_reason(state, d, now);
        if (reason != d.hidden) {
            d.hidden = reason;
            if (reason.empty())
                speech_log(speech, "speech: screen clear: lines shown");
            else
                speech_log_fmt(speech, "speech: hidden ({})", reason);
        }
    }
    // 4. The movie.
    keep_speech_movie(d, speech);
    // 5. Hidden: the lines keep their time but nothing shows.
    if (!d.hidden.empty()) {
        // The movie step comes before this return, so loading goes on while the lines are hidden.
        push_speech_frame(d, speech, "");
        return;
    }
    // 6. The screen and the camera.
    FrameContext f;
    const std::optional<UiSize> ui = ui_size_from_views(ui_manager());
    f.screen = ui ? speech_screen(ui->width, ui->height) : SpeechScreen{};
    f.ui_scale = speech_ui_scale(f.screen);
    f.camera = speech_camera(camera_pose());
    if (const std::optional<Ped> player = player_ped()) {
        if (Result<std::optional<Vehicle>> v = ped_vehicle(*player); v.is_ok())
            f.player_vehicle = v.value();
    }
    f.usable = movie_usable(d);
    f.first_frame = !d.last_frame_at;
    // last_frame_at moves only here, on frames that aren't hidden. After a hidden stretch of 10
    // seconds, elapsed is 10000 and smoothing covers the whole gap.
    f.elapsed = d.last_frame_at ? now - *d.last_frame_at : 0;
    d.last_frame_at = now;

    // 7.-8. Every shown line; speakers whose ped is gone are cleared.
    Frame frame;
    // Collected first and cleared after the loop, so that the board isn't changed while it is
    // being walked.
    std::vector<std::pair<u64, u32>> gone;
    for (Speaker& s : speech.board.speakers)
        if (s.shown && !draw_line(state, f, frame, s, now))
            gone.emplace_back(s.entity, s.handle);
    for (const auto& [entity, handle] : gone)
        if (std::optional<ShownLine> line = finish_speech_line(speech.board, entity, handle, now))
            take_down_speech_subtitle(*line);
    // 9.-11. Bubbles stacked, subtitles placed, the frame sent.
    if (f.usable) {
        stack_speech_bubbles(frame.bubbles);
        place_speech_subtitles(frame.subtitles, f.screen, f.ui_scale);
        d.lines_drawn = static_cast<u32>(frame.bubbles.size() + frame.subtitles.size());
        push_speech_frame(d, speech, speech_frame_text(frame.bubbles, frame.subtitles));
    }
    // 12. Now and then, how it goes; with the game's subtitles too.
    status_line(state, now);
}

} // namespace

u32 speech_movie_id_base(u16 mod_index) { return kMovieIdBase + kMovieIdStep * (u32{mod_index} + 1); }

std::string speech_scene_name(u16 mod_index, u32 number) {
    const std::span<const u8> bytes = speech_movie_bytes();
    const u32 hash = fnv1a32({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return format("ormel_movie_{}_{}_{:08x}", mod_index, number, hash);
}

void push_speech_frame(SpeechDrawState& d, SpeechState& speech, std::string_view frame) {
    // last_frame is the last frame the movie accepted. A failed send leaves it alone, so the same
    // text still differs on the next call and is sent again.
    if (frame == d.last_frame)
        return;
    if (!d.scene) {
        d.last_frame = std::string(frame);
        return;
    }
    const MovieArg arg = MovieArg::of_text(frame);
    Result<MovieValue> answer = call_movie_method(*d.scene, "root.speech_frame", std::span(&arg, 1));
    auto movie_error = [&]() {
        Result<MovieValue> e = get_movie_variable(*d.scene, "root.speech_error");
        return e.is_ok() ? fmt_movie_value(e.value()) : e.error().debug();
    };
    if (answer.is_error()) {
        // A movie still loading takes the frame once it is ready.
        if (answer.error().kind() == ErrorKind::NotReady)
            return;
        // A refused frame is retried on later calls. Logging only the first failure keeps the
        // repeats from using up the shared log allowance.
        if (!d.error_logged) {
            d.error_logged = true;
            speech_log_fmt(speech, "speech: the movie didn't take the frame: {} ({}); frame {:?}", answer.error(),
                           movie_error(), frame);
        }
        return;
    }
    const MovieValue& v = answer.value();
    if (v.kind == MovieValue::Kind::Int && v.int_value < 0) {
        if (!d.error_logged) {
            d.error_logged = true;
            speech_log_fmt(speech, "speech: the movie failed on the frame: {}; frame {:?}", movie_error(), frame);
        }
        return;
    }
    // A positive answer is logged only when the last frame was empty, so once when lines appear
    // and not on each change.
    if (v.kind == MovieValue::Kind::Int && v.int_value > 0 && d.last_frame.empty())
        speech_log_fmt(speech, "speech: drawing {} line(s)", v.int_value);
    d.last_frame = std::string(frame);
}

void speech_draw_phase(RuntimeState& state, u64 now, bool draws) {
    SpeechDrawState& d = state.speech_draw;
    // The idle frame: no speaker on the board and nothing on the screen.
    if (state.speech.board.speakers.empty() && d.last_frame.empty())
        return;
    draw_speech(state, now, draws);
}

// The order matters. The empty frame goes out while the scene can still be called, then the player
// is stopped and released, and the scene is left to the game last. Its id and name stay findable,
// so speech_scene_for can take it over on a later load; freeing the number matters for that, as
// held numbers are skipped there.
void unload_speech_draw(RuntimeState& state) {
    SpeechDrawState& d = state.speech_draw;
    push_speech_frame(d, state.speech, "");
    if (!d.scene)
        return;
    if (d.scene->player) {
        stop_movie_player(*d.scene->player);
        game_function<void(ORMEL_MSABI*)(u64)>(game_build::kFnReleaseGameObject)(*d.scene->player);
        d.scene->player.reset();
    }
    // The bound keeps an out-of-range number from reaching past g_movie_used.
    if (d.movie_number < kMovieNumbers)
        free_number(d.movie_number);
    d.movie_number = kNoSpeechMovie;
    leave_scene_to_game(*d.scene);
    d.scene.reset();
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Without this the counter would keep rising from test to test and run out at 256.
void reset_speech_movie_numbers() {
    g_movie_counter.store(0);
    for (auto& word : g_movie_used)
        word.store(0);
}
} // namespace testing_only
#endif

} // namespace ormel
