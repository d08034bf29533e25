// The display names of pad buttons in chords.
#include <gtest/gtest.h>

#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/pad/pad_chord.h"
#include "ormel-rt/pad/pad_state.h"

namespace {

using namespace ormel;

// Names follow the order of the chord table, not of the bits: 0x0022 is 0x0020 (View) plus 0x0002
// (DPadDown), and View comes first although its bit is higher.
TEST(PadButtonNames, DisplayNamesInChordTableOrder) {
    EXPECT_EQ(pad_button_names(0x1020), "View + A");
    EXPECT_EQ(pad_button_names(0x0022), "View + DPadDown");
    EXPECT_EQ(pad_button_names(0), "");
    EXPECT_EQ(pad_button_names(0x8000), "Y");
    EXPECT_EQ(pad_button_names(0x0C00), "") << "bits no button has";
    EXPECT_EQ(pad_button_names(0xFFFF),
              "View + Menu + DPadUp + DPadDown + DPadLeft + DPadRight + LB + RB + L3 + R3 + A + B + X + Y");
}

TEST(PadButtonNames, EveryInputHasOneChordRow) {
    u16 inputs = 0;
    u16 rows = 0;
    for (const PadInput& input : kPadInputs)
        inputs |= input.bit;
    for (const PadChordName& row : kPadChordNames) {
        // Two rows sharing a bit must be caught here, as the OR below would hide the duplicate
        // from the final comparison.
        EXPECT_EQ(rows & row.bit, 0) << row.names[0];
        rows |= row.bit;
    }
    EXPECT_EQ(inputs, rows);
    // All 16 bits but 0x0C00, so fourteen buttons; a new button changes both tables and this
    // number.
    EXPECT_EQ(inputs, 0xF3FF);
}

// Outer spaces are dropped and aliases accepted, but a chord gives nullopt, not its first button.
TEST(PadButtonNames, OneButtonReadsAsChordsNameIt) {
    const struct {
        const char* name;
        std::optional<u16> bit;
    } cases[] = {
        {"A", 0x1000},          {"cross", 0x1000},     {" DPad Down ", 0x0002},
        {"left_stick", 0x0040}, {"Share", 0x0020},     {"LT", std::nullopt}, // a trigger is no button of the table
        {"", std::nullopt},     {"A+B", std::nullopt}, {"Z", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_pad_button(c.name), c.bit) << c.name;
}

} // namespace
