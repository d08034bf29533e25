// The mod's registration: its actions with their default keys, the menu, the phone app,
// the prompt actions and the hooks. Each action's handler is chosen by the action's kind.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/registrar.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

enum class KeyActionKind : u8 { Scan, Backup, Dismiss };
enum class PromptActionKind : u8 { Yes, No, Chat, Stop };

// The handler of each kind; a value outside the kinds is a broken invariant (fatal), never
// some other action's handler.
ActionHandler key_action_handler(KeyActionKind kind, const SharedModState& state);
ActionHandler prompt_action_handler(PromptActionKind kind, const SharedModState& state);

} // namespace ormel
