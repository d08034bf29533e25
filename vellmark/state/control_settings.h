// The player's control settings kept in the state: the prompt style setting, the style
// it resolves to, and the controller chord that opens the menu. The setting and the
// resolved style are numbered differently (the setting has Auto first), so each is its
// own type and a value of one never passes for the other.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// As stored: 0 Auto, 1 Keyboard, 2 PlayStation, 3 Xbox.
enum class PromptStyleSetting : u8 { Auto = 0, Keyboard = 1, PlayStation = 2, Xbox = 3 };
// The button names texts use: 0 Keyboard, 1 PlayStation, 2 Xbox.
enum class PromptStyle : u8 { Keyboard = 0, PlayStation = 1, Xbox = 2 };
// As stored: 0 LB + Up, 1 RB + Up, 2 LB + RB, 3 Off.
enum class PadChord : u8 { LbUp = 0, RbUp = 1, LbRb = 2, Off = 3 };

// A stored number read back: anything above the last value is the last value.
constexpr PromptStyleSetting prompt_style_setting_from(u64 stored) {
    return stored >= 3 ? PromptStyleSetting::Xbox : static_cast<PromptStyleSetting>(stored);
}
constexpr PadChord pad_chord_from(u64 stored) { return stored >= 3 ? PadChord::Off : static_cast<PadChord>(stored); }

constexpr u8 stored_value(PromptStyleSetting s) { return static_cast<u8>(s); }
constexpr u8 stored_value(PadChord c) { return static_cast<u8>(c); }

} // namespace ormel
