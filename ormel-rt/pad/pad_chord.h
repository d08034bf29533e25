// Pad chords as the settings name them ("View + DPadDown"): button names and their masks.
#pragma once

#include <optional>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// A chord: a set of at least two buttons as a mask in the XInput button layout.
enum class PadChordError : u8 {
    UnknownButton = 0,
    Trigger = 1,
    NamedTwice = 2,
    TooFewButtons = 3,
};

std::string_view pad_chord_error_text(PadChordError error);

struct PadChordParse {
    u16 mask = 0; // valid when ok
    std::optional<PadChordError> error;

    bool ok() const { return !error.has_value(); }
};

PadChordParse parse_pad_chord(std::string_view text);

// One button as chords name it ("A", "Cross", "DPadDown", "left stick"): its bit in the
// XInput button layout; none for a trigger or a name the table lacks.
std::optional<u16> parse_pad_button(std::string_view name);

} // namespace ormel
