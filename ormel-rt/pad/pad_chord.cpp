/*
 * Turns button names in text into XInput masks, either one name or several joined by `+`. Both
 * parsers trim and squeeze a name first, then look it up in kPadChordNames without regard to ASCII
 * case. The chord parser also tells triggers apart from unknown names and stops at the first
 * error. Nothing is kept between calls.
 */
#include "ormel-rt/pad/pad_chord.h"

#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/text/text.h"

namespace ormel {

namespace {

constexpr std::string_view kTriggerNames[] = {"LT", "RT", "L2", "R2", "LeftTrigger", "RightTrigger"};

// The part without blanks, `-` and `_`, so "left stick" and "Left_Stick" read alike.
std::string squeeze_name(std::string_view part) {
    std::string out;
    for (usize i = 0; i < part.size();) {
        usize n;
        // n is the byte length of the decoded character, so a multi-byte character is copied or
        // dropped whole.
        char32_t cp = decode_at(part, i, &n);
        if (!is_white_space(cp) && cp != '-' && cp != '_')
            out.append(part.substr(i, n));
        i += n;
    }
    return out;
}

// 0 means that no row matched. Empty name slots are skipped, or the empty last part of "A+" would
// match one.
u16 button_mask(std::string_view name) {
    for (const PadChordName& row : kPadChordNames)
        for (std::string_view n : row.names)
            if (!n.empty() && eq_ignore_ascii_case(n, name))
                return row.bit;
    return 0;
}

} // namespace

std::string_view pad_chord_error_text(PadChordError error) {
    switch (error) {
    case PadChordError::UnknownButton:
        return "unknown button (use A B X Y LB RB L3 R3 View Menu DPadUp/Down/Left/Right)";
    case PadChordError::Trigger: return "triggers (LT / RT) can't be in a chord";
    case PadChordError::NamedTwice: return "a button is named twice";
    case PadChordError::TooFewButtons: return "a chord needs at least two buttons";
    }
    return {};
}

std::optional<u16> parse_pad_button(std::string_view name) {
    const u16 mask = button_mask(squeeze_name(trim_white_space(name)));
    return mask ? std::optional<u16>(mask) : std::nullopt;
}

// Empty text counts as one empty part, so it gives UnknownButton and not TooFewButtons.
PadChordParse parse_pad_chord(std::string_view text) {
    auto fail = [](PadChordError e) { return PadChordParse{0, e}; };
    u16 chord = 0;
    usize parts = 0;
    for (usize pos = 0;; ++parts) {
        usize plus = text.find('+', pos);
        usize end = plus == std::string_view::npos ? text.size() : plus;
        std::string name = squeeze_name(trim_white_space(text.substr(pos, end - pos)));
        // Triggers are tested before the button table so that "LT" gets its own error instead of
        // UnknownButton.
        for (std::string_view t : kTriggerNames)
            if (eq_ignore_ascii_case(t, name))
                return fail(PadChordError::Trigger);
        u16 mask = button_mask(name);
        if (mask == 0)
            return fail(PadChordError::UnknownButton);
        // Bits are compared, not spellings, so two different names of one button also count as
        // named twice.
        if (chord & mask)
            return fail(PadChordError::NamedTwice);
        chord |= mask;
        if (plus == std::string_view::npos) {
            // The break skips the loop's own increment, so the last part is counted here: "View +
            // DPadDown" ends with 2, "A" with 1.
            ++parts;
            break;
        }
        pos = plus + 1;
    }
    if (parts < 2)
        return fail(PadChordError::TooFewButtons);
    return PadChordParse{chord, std::nullopt};
}

} // namespace ormel
