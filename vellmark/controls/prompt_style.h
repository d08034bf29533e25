// Which button names the mod's texts use: the prompt style setting, its process-wide
// copy, the resolution of Auto (the device used last, and which pad family a sibling
// mod on the bus says is plugged in), and the names of buttons, chords and styles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "vellmark/state/control_settings.h"

namespace ormel {

// Sibling mods whose presence means a PlayStation pad: either one live on the bus.
inline constexpr std::string_view kPlayStationSiblings[] = {"ormel-glyphor", "ormel-padwick"};

// Setting 1 to 3 as they are; Auto: Keyboard unless a pad is in use (a button of the
// latch thread's current word, else the framework's last input), then PlayStation when
// a sibling mod above is live on the bus, else Xbox.
PromptStyle resolve_prompt_style(const CallCtx& ctx);
// The style a fixed setting gives; none for Auto.
std::optional<PromptStyle> fixed_prompt_style(PromptStyleSetting setting);
// The Settings page's order: Auto, PlayStation, Xbox, Keyboard, Auto.
PromptStyleSetting next_prompt_style_setting(PromptStyleSetting setting);
// LbUp, RbUp, LbRb, Off, LbUp.
PadChord next_pad_chord(PadChord chord);

// The copy of the setting the resolution reads; every writer of the state's setting
// writes it too.
void set_prompt_style_setting(PromptStyleSetting setting);
PromptStyleSetting prompt_style_setting();

// "Keyboard", "PlayStation", "Xbox".
std::string_view display_prompt_style(PromptStyle style);
// "Auto", "Keyboard", "PlayStation", "Xbox".
std::string_view display_prompt_style_setting(PromptStyleSetting setting);
// "LbUp", "RbUp", "LbRb", "Off".
std::string_view display_pad_chord(PadChord chord);

// The chord as the player reads it: "LB + D-pad Up" .. "Off (View + Down)", with the
// PlayStation names in that style.
std::string_view pad_chord_text(PadChord chord, PromptStyle style);
// The framework's own pad-menu chord: "Create + D-pad Down" or "View + D-pad Down".
std::string_view framework_menu_chord_text(PromptStyle style);
// The chord that opens the menu as the hints name it: Off names the framework's chord.
std::string_view menu_chord_text(PadChord chord, PromptStyle style);
// The enter button of boarding and taking the wheel: "F", "Triangle", "Y".
std::string_view enter_button_name(PromptStyle style);
// "({})" with the pad name in a pad style, "[{}]" with the key name for Keyboard.
std::string bracket_key_label(PromptStyle style, std::string_view pad_name, std::string_view key_name);

} // namespace ormel
