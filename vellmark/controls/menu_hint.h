// The one-time hint that tells the player how to open the mod's menu.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/controls/controls.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

TimerAnswer menu_hint_task(MenuHintTask& task, const CallCtx& ctx, u64 now);
// The hint's text for a resolved style, the chord and the menu key's text (none: unbound).
std::string menu_hint_text(PromptStyle style, PadChord chord, const std::optional<std::string>& menu_key);

} // namespace ormel
