// The names of the pad buttons in chords: the chord-name table and the display
// form of a button mask.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// A row of the chord-name table: an XInput bit and its names, the display name first.
struct PadChordName {
    u16 bit;
    std::array<std::string_view, 5> names;
};

// In this order: chord texts name buttons in it, and names are matched in it.
inline constexpr std::array<PadChordName, 14> kPadChordNames = {{
    {0x0020, {"View", "Back", "Select", "Share", "Create"}},
    {0x0010, {"Menu", "Start", "Options"}},
    {0x0001, {"DPadUp", "Up", "DUp"}},
    {0x0002, {"DPadDown", "Down", "DDown"}},
    {0x0004, {"DPadLeft", "Left", "DLeft"}},
    {0x0008, {"DPadRight", "Right", "DRight"}},
    {0x0100, {"LB", "L1"}},
    {0x0200, {"RB", "R1"}},
    {0x0040, {"L3", "LS", "LeftThumb", "LeftStick"}},
    {0x0080, {"R3", "RS", "RightThumb", "RightStick"}},
    {0x1000, {"A", "Cross"}},
    {0x2000, {"B", "Circle"}},
    {0x4000, {"X", "Square"}},
    {0x8000, {"Y", "Triangle"}},
}};

// The display name of every row whose bit is set, in table order, joined by " + ".
std::string pad_button_names(u16 mask);

} // namespace ormel
