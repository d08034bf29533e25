// The Settings page: its rows, the changes its rows make, and the controls help line.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/menus/menu_pages.h"
#include "vellmark/state/control_settings.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

struct ModState;

// The player's options and the keys with the controls help line.
PagePlan page_settings(const ModState& state);

// The Settings page's changes; each saves at once.
enum class SettingsChange : u8 { Notifications, CrewSpeech, PromptStyle, ControllerMenu, HeliCamera, PhoneDefault };
// NotInGame when the 3D phone's notice had no feed (the setting is changed and saved).
Status change_setting(const CallCtx& ctx, ModStateCell& state, SettingsChange change);

// The controls help line in a resolved prompt style, with the menu key's text (none:
// unbound) and the pad menu chord: every shortcut, the menu and the boarding button.
std::string controls_help_text(PromptStyle style, const std::optional<std::string>& menu_key, PadChord chord);

} // namespace ormel
