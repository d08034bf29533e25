// What the mod core starts of the mod's controls: the pad latch thread, the timed
// tasks of the pad shortcuts and the button prompts, the menu hint, and the prompt
// style in force.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/controls/pad_latch.h"
#include "vellmark/controls/pad_shortcuts.h"
#include "vellmark/controls/prompt_style.h"
#include "vellmark/controls/prompt_task.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The controller and key menu hint, shown once.
struct MenuHintTask {
    std::optional<u64> first_run_ms;
    std::optional<std::string> menu_key;
    SharedModState state;
    u64 retry_window_ms = 8000;
};

} // namespace ormel
