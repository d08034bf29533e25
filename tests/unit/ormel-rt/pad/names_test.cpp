// The display names of pad buttons in chords.
#include <gtest/gtest.h>

#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/pad/pad_state.h"

namespace {

using namespace ormel;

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
        EXPECT_EQ(rows & row.bit, 0) << row.names[0];
        rows |= row.bit;
    }
    EXPECT_EQ(inputs, rows);
    EXPECT_EQ(inputs, 0xF3FF);
}

} // namespace
