// The merged pad state in the XInput button layout, and the 14 pad inputs by the
// index menus, prompts and chords name them with.
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

class TextSink;

// XInput button bits.
namespace pad_button {
inline constexpr u16 DPadUp = 0x0001;
inline constexpr u16 DPadDown = 0x0002;
inline constexpr u16 DPadLeft = 0x0004;
inline constexpr u16 DPadRight = 0x0008;
inline constexpr u16 Menu = 0x0010;
inline constexpr u16 View = 0x0020;
inline constexpr u16 LeftThumb = 0x0040;
inline constexpr u16 RightThumb = 0x0080;
inline constexpr u16 LB = 0x0100;
inline constexpr u16 RB = 0x0200;
inline constexpr u16 A = 0x1000;
inline constexpr u16 B = 0x2000;
inline constexpr u16 X = 0x4000;
inline constexpr u16 Y = 0x8000;
} // namespace pad_button

struct PadState {
    u16 buttons = 0;
    i16 left_stick_x = 0; // right positive
    i16 left_stick_y = 0; // up positive
    u8 left_trigger = 0;
    u8 right_trigger = 0;
    bool connected = false; // some source delivered a reading this frame

    friend bool operator==(const PadState&, const PadState&) = default;
    void fmt_debug(TextSink& sink) const;
};

// A pad input: its XInput bit and its prompt names in the two button styles.
struct PadInput {
    u16 bit;
    std::string_view xbox_name;
    std::string_view playstation_name;
};

inline constexpr u8 kPadInputCount = 14;

// Indexed by input index 0..13.
inline constexpr std::array<PadInput, kPadInputCount> kPadInputs = {{
    {pad_button::DPadUp, "Up", "Up"},
    {pad_button::DPadDown, "Down", "Down"},
    {pad_button::DPadLeft, "Left", "Left"},
    {pad_button::DPadRight, "Right", "Right"},
    {pad_button::A, "A", "Cross"},
    {pad_button::B, "B", "Circle"},
    {pad_button::X, "X", "Square"},
    {pad_button::Y, "Y", "Triangle"},
    {pad_button::LB, "LB", "L1"},
    {pad_button::RB, "RB", "R1"},
    {pad_button::Menu, "Menu", "Options"},
    {pad_button::View, "View", "Create"},
    {pad_button::LeftThumb, "LS", "L3"},
    {pad_button::RightThumb, "RS", "R3"},
}};

} // namespace ormel
