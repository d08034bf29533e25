// The speech board: every mod's lines, per speaker, as the speech host keeps them.
// It decides which line a speaker says now, which waits and which is refused, so
// that crowds don't talk over each other and nobody repeats himself. Game thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct SpeechRequest;

// A named style a mod defines; kept in its context in definition order.
struct SpeechStyle {
    std::string name;
    std::optional<std::string> speaker_label;
    i32 icon = -1;  // code point, -1 none
    u32 colour = 0; // 24-bit RGB
    float size = 1;
};

// What a mod's context keeps for its lines: its styles and its rate window.
struct SpeechSender {
    std::vector<SpeechStyle> styles; // definition order
    bool window_open = false;
    u64 window_start = 0; // ms
    u32 window_count = 0;
};

// The optional settings of one line.
struct SayOptions {
    bool duration_given = false;
    float duration = 0; // seconds
    bool colour_given = false;
    u32 colour = 0; // RGB
    std::optional<std::string> speaker;
    std::optional<std::string> style;
    i32 icon = -1;   // code point, -1 none
    u8 mode = 0;     // 0 automatic, 1 bubble, 2 subtitle
    u8 priority = 0; // 0 ambient, 1 to 3 higher; larger values count as 3
};

// One admitted line.
struct BoardLine {
    std::string text;
    std::string speaker; // empty: none
    std::string sender;  // the sending mod's name
    u64 entity = 0;
    u32 handle = 0;
    i32 icon = -1;
    u32 colour = 0;
    float size = 1;
    float duration = 0; // seconds, 0 automatic
    u8 mode = 0;
    u8 priority = 0;
};

// How a shown line is drawn, decided once per line by the drawing side.
enum class SpeechMode : u8 { Undecided = 0, Bubble = 1, Subtitle = 2, Hidden = 3 };

// The line a speaker is saying now, with the state its drawing keeps.
struct ShownLine {
    BoardLine line;
    // Set while the line's text is up as a game subtitle.
    u32 subtitle_shown = 0;
    u32 subtitle_id = 0;
    u64 start = 0; // ms
    u64 end = 0;   // ms
    // Drawing state, reset whenever a line starts.
    u64 last_sight_check = 0; // ms
    float visibility = 0;     // smoothed, 0 to 1
    u8 sight = 2;             // 2 not tested yet, 1 in sight, 0 covered
    SpeechMode mode = SpeechMode::Undecided;
    u8 covered_count = 0; // saturating
};

struct RememberedText {
    u32 hash = 0;
    u64 expiry = 0; // ms
};

// One row of the board, identified by the entity's address and handle.
struct Speaker {
    std::vector<BoardLine> queue; // priority order, at most kSpeechQueueMax
    std::vector<RememberedText> remembered;
    std::optional<ShownLine> shown;
    u64 entity = 0;
    u32 handle = 0;
    u64 next_start = 0;          // ms: a queued line may start from then on
    u64 talked_lately_until = 0; // ms: no ambient line before then
};

// The board's limits.
inline constexpr usize kSpeechQueueMax = 4;
inline constexpr u64 kSpeechPauseMs = 350;          // after a line, before the next queued one
inline constexpr u64 kSpeechTalkedLatelyMs = 25000; // after a line ended
inline constexpr u64 kSpeechClearedLatelyMs = 5000; // after a cleared line
inline constexpr u64 kSpeechAmbientGapMs = 3000;    // between two ambient lines on the board
inline constexpr u64 kSpeechMemoryMs = 6000;        // how long a speaker's texts are remembered
inline constexpr usize kSpeakersMax = 48;
// The speech log, shared by the lines and their drawing, stops after this many lines.
inline constexpr u32 kSpeechLogMax = 60;

struct SpeechBoard {
    std::optional<u64> last_ambient_start; // ms
    std::vector<Speaker> speakers;         // at most kSpeakersMax
    // Copied from speech.secs every frame; 0 none.
    float min_secs = 0;
};

// What the board did with a Say.
struct LineFate {
    enum class Kind : u8 { Started, Queued, Interrupted, Dropped };
    Kind kind = Kind::Dropped;
    std::string_view reason; // Dropped only

    static LineFate dropped(std::string_view why) { return {Kind::Dropped, why}; }
    bool operator==(const LineFate&) const = default;
};

// "Started", "Queued", "Interrupted", "Dropped(\"reason\")".
std::string fmt_line_fate(const LineFate& fate);
// "Undecided", "Bubble", "Subtitle", "Hidden".
std::string_view fmt_speech_mode(SpeechMode mode);

// Whether this mod hosts the speech board, and when it asks again.
struct SpeechHostState {
    bool hosts = false;
    bool decided = false; // false until the first check
    u64 next_check = 0;   // ms
};

// The speech lines' part of the runtime.
struct SpeechState {
    SpeechBoard board;
    SpeechHostState host;
    // Speech log lines written, lines and drawing together (kSpeechLogMax).
    u32 log_lines = 0;
};

// Whether one more speech log line may be written; counts it when so.
bool take_speech_log_line(SpeechState& speech);

// Applies a decoded request sent by `sender`. A Say answers its fate; Clear and
// ClearMod answer none. Lines taken off the board have their game subtitles taken
// down. `ambient_on` is speech.ambient.
std::optional<LineFate> admit_speech_request(SpeechBoard& board, const SpeechRequest& request, std::string_view sender,
                                             u64 now, bool ambient_on);

// Makes `line` the shown line of speaker `index` now; a previous one is dropped.
void speech_enqueue_line(SpeechBoard& board, usize index, BoardLine line, u64 now);

// A Clear of one speaker: its queue dropped, its shown line taken out and returned
// (none when the speaker is not on the board or says nothing).
std::optional<ShownLine> finish_speech_line(SpeechBoard& board, u64 entity, u32 handle, u64 now);

// Every shown line taken out and every speaker removed: for a mod that does not
// draw, and at unload.
std::vector<ShownLine> take_waiting_speech_lines(SpeechBoard& board);

// The frame's upkeep: min_secs copied, ended lines taken out, waiting lines started,
// idle speakers removed. Answers the ended lines (their subtitles are still up).
std::vector<ShownLine> speech_board_upkeep(SpeechBoard& board, u64 now, float min_secs);

// Takes down the game subtitles of the lines, then drops them.
void drop_speech_requests(std::vector<ShownLine>&& lines);

// Inserts into the speaker's queue at `index` / removes speaker `index`.
void speech_board_insert(Speaker& speaker, usize index, BoardLine line);
void speech_board_remove(SpeechBoard& board, usize index);

} // namespace ormel
