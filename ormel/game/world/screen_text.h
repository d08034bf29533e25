// Text on the screen (feed notifications, subtitles, help texts), the game's text
// labels, and texts in the game's NUL-terminated form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// The text without its NUL bytes and cut to at most `limit` bytes (by bytes: the
// game takes what it is given). c_str() is what the game receives.
std::string to_game_text(std::string_view text, usize limit);

// The label's text, at most 512 bytes, invalid UTF-8 replaced; none for a label
// the game does not have or an empty one.
std::optional<std::string> game_text_label(u32 label_hash);

// The order of label texts in the game's lists: bytes compared after ASCII
// lower-casing, a text before any longer text it starts.
int compare_ascii_lowercase(std::string_view a, std::string_view b);

// False, showing nothing, while the game's feed is missing.
bool show_notification(std::string_view text);

struct SubtitleShown {
    bool shown = false;
    u32 answer = 0; // the game's answer; meaningless when not shown
};
// An empty text is not shown; durations above the i32 maximum are capped.
SubtitleShown show_subtitle(std::string_view text, u32 duration_ms);
// False while the game's feed is missing; durations capped as for subtitles.
bool show_help_text(std::string_view text, u32 duration_ms);
// Empties the game's help-text box; nothing while the game's feed is missing.
void clear_help_text();

} // namespace ormel
