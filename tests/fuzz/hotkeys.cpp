// Hotkey texts and their display form: read, show, read again gives the same bindings;
// the pad chord texts of the same settings beside them.
#include "ormel-rt/keys/keys.h"
#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/pad/pad_chord.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
// Both readers get the same bytes. A text that one refuses is no finding: that half is skipped,
// and the other still runs.
void one_input(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::text_of(data, size);
    ParsedHotkeys parsed = parse_hotkeys(text);
    if (parsed.is_ok()) {
        const std::vector<KeyBinding>& bindings = parsed.bindings();
        // The parser must already have dropped duplicates, so a second dedup pass has to return an
        // equal list.
        FUZZ_CHECK(dedup_key_bindings(bindings) == bindings, "repeats in the answer to {:?}", text);
        for (KeyBinding b : bindings) {
            FUZZ_CHECK(b.key < kKeyCount, "key {} from {:?}", b.key, text);
            FUZZ_CHECK(b.ctrl <= 1 && b.shift <= 1 && b.alt <= 1, "flags from {:?}", text);
            (void)binding_key_codes(b);
        }
        // An accepted text may hold no bindings. The word "none" is then shown instead, and it
        // must read back as an empty list.
        std::string shown = bindings.empty() ? std::string("none") : format_bindings(bindings);
        ParsedHotkeys again = parse_hotkeys(shown);
        FUZZ_CHECK(again.is_ok(), "{:?} shown as {:?} reads as an error: {}", text, shown, again.error_text());
        FUZZ_CHECK(again.bindings() == bindings, "{:?} shown as {:?} reads differently", text, shown);
        FUZZ_CHECK(format_bindings(again.bindings()) == format_bindings(bindings), "{:?}", shown);
    }

    PadChordParse chord = parse_pad_chord(text);
    if (chord.ok()) {
        // Only the mask has to survive, not the spelling. A mask of 0 has no special case here: if
        // accepted, its shown text must parse to 0 again.
        std::string shown = pad_button_names(chord.mask);
        PadChordParse again = parse_pad_chord(shown);
        FUZZ_CHECK(again.ok() && again.mask == chord.mask, "chord {:?} shown as {:?}", text, shown);
    }
}
} // namespace

FUZZ_TARGET(one_input)
