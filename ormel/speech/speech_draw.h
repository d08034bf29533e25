// Drawing the speech board: every frame the host turns the shown lines into bubbles
// over the speakers' heads or subtitles, and hands them to the speech movie as one
// frame text; without a working movie the lines go to the game's own subtitles.
// Nothing is drawn while a menu, a cutscene or the game's pause is up. Game thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/movie/movie_scene.h"

namespace ormel {

struct RuntimeState;
struct SpeechState;

inline constexpr u32 kNoSpeechMovie = 0xFFFFFFFF;

// The runtime's speech drawing state.
struct SpeechDrawState {
    std::optional<MovieScene> scene;
    u32 movie_number = kNoSpeechMovie; // 0 to 255 while this copy holds one
    bool failed = false;               // the game's subtitles for the rest of the run
    std::string last_frame;            // the last frame the movie took
    bool error_logged = false;
    std::string_view hidden; // "menu", "cutscene", "game paused"; empty: shown
    u64 next_hide_check = 0;
    // The pause detector: the game's frame value and since when it has not moved.
    bool pause_seen = false;
    u32 pause_value = 0;
    u64 pause_since = 0;
    std::optional<u64> last_frame_at; // the last speech frame drawn
    u32 lines_drawn = 0;              // in the last frame text
    // Bubble steps skipped since the last status line.
    u32 skipped_off_screen = 0;
    u32 skipped_covered = 0;
    u32 skipped_far = 0;
    u32 skipped_fading = 0;
    u64 next_status = 0;
};

// The speech phase's drawing, after the board upkeep; `draws` is its answer (this
// mod hosts and speech is on). With nothing on the board and nothing on the screen
// it returns at once.
void speech_draw_phase(RuntimeState& state, u64 now, bool draws);

// Sends the frame to the speech movie when it differs from the last one it took.
void push_speech_frame(SpeechDrawState& draw, SpeechState& speech, std::string_view frame);

// Unload: an empty frame, the player stopped, the movie number given back, and the
// scene left in the game for a later copy to take over.
void unload_speech_draw(RuntimeState& state);

// The speech scene's name: "ormel_movie_", the mod index, "_", the number, "_" and
// the movie bytes' FNV-1a hash as 8 lower-case hex digits.
std::string speech_scene_name(u16 mod_index, u32 number);
// The first movie id of this mod's speech scenes.
u32 speech_movie_id_base(u16 mod_index);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// The process-wide movie numbers back to their state at load.
void reset_speech_movie_numbers();
} // namespace testing_only
#endif

} // namespace ormel
