// The one-time hint that tells the player how to open the mod's menu.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/controls/controls.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

TimerAnswer menu_hint_task(MenuHintTask& task, const CallCtx& ctx, u64 now);
// The hint's text for a prompt style (0 Keyboard, 1 PlayStation, 2 Xbox), the pad chord
// (0 LB + Up, 1 RB + Up, 2 LB + RB, 3 Off) and the menu key's text, none when unbound.
std::string menu_hint_text(u8 style, u8 chord, const std::optional<std::string>& menu_key);

} // namespace ormel
