// The text prompt: a one-page menu on host 0 that asks for a line of text.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/menu/text_prompt_request.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

struct RuntimeState;
struct MenuHost;

// The answer a prompt's events decided this frame: absent while undecided; a
// decided answer may still be "no text".
using PromptDecision = std::optional<std::optional<std::string>>;

// Takes a pending request: shows it on host 0, or answers it at once with no text
// when a menu is open or the menu cannot be shown.
void text_prompt_phase(RuntimeState& state, u64 now);

// The framework's handling of the prompt page's events.
void text_prompt_event(MenuHost& host, const MenuEvent& event, PromptDecision& decision);

// After the frame's keys: a decided answer, or a stack emptied without one, takes
// the prompt out of the host and runs its answer.
void finish_text_prompt(RuntimeState& state, MenuHost& host, PromptDecision decision, u64 now);

} // namespace ormel
