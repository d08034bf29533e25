// The text of speech lines as the speech movie draws it: made safe for its fonts,
// measured with the fonts' glyph advances, and wrapped into the rows of a box.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct BoardLine;

enum class SpeechFace : u8 { Regular, Bold };

// Every run of white space becomes one space, none at the ends; every character the
// speech fonts lack becomes '?'.
std::string speech_safe_text(std::string_view text);

// The name tag of a line: the safe speaker name; with an icon (-1 none), the icon,
// one space and the name, or the icon alone when the name is empty.
std::string speech_name_tag(std::string_view speaker, i32 icon);
// The name tag of a board line: its speaker and icon.
std::string speech_line_text(const BoardLine& line);

// The glyph's advance in 1/2048 em; a character outside the fonts counts as '?'.
u32 speech_glyph_advance(char32_t cp, SpeechFace face);
// The sum of the advances of the text's characters, in 1/2048 em.
u64 speech_text_units(std::string_view text, SpeechFace face);

// The laid-out text of one line.
struct WrappedLine {
    std::string name_tag;
    std::string rows; // joined by CR
    u64 row_count = 1;
    float box_width = 0;   // whole pixels
    float box_height = 0;  // whole pixels
    float name_height = 0; // 22 with a name tag, 0 without

    bool operator==(const WrappedLine&) const = default;
};

// Rows of at most `row_limit` within the box width less its padding: rows at 20 px in
// the regular face, the name tag at 17 px in bold. Text left over ends the last row
// with an ellipsis; the name tag is cut to fit without one.
WrappedLine wrap_speech_text(std::string_view name_tag, std::string_view text, u32 box_width, u64 row_limit);

} // namespace ormel
