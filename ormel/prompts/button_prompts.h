// Button prompts: actions that also answer to one pad button while the mod shows a
// prompt for them. A mod shows a prompt by pushing it again and again (each push
// lives 1000 ms) on the prompt table it shares with the other framework mods, and
// takes it away by withdrawing it; the mod with the lowest owner number among the
// live rows draws the combined bar into the game's help-text box.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/prompt_table.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/dispatch.h"

namespace ormel {

struct RuntimeState;

inline constexpr u64 kPromptLifeMs = 1000;

// Shows the prompt of the prompt action `action` (exact name) with `text` until
// now + 1000 ms. NotFound for a name no prompt action has; Unsupported when the
// prompt table carries another layout.
Result<PromptResult> push_prompt(ModCell& context, u64 now_ms, std::string_view action, std::string_view text);

// Takes the prompt of `action` away; nothing for a name no prompt action has.
void withdraw_prompt(ModCell& context, std::string_view action);

// Start-up: one record per prompt definition, in order, with the key label of its
// action's first binding in force.
void build_prompt_records(RuntimeState& state);

// Tick, after the key-binding edges: reads the pads, keeps the hotkeys of prompt
// actions only while their prompt is live, fires the live prompt of each newly
// pressed pad button once, and holds back the live prompts' game controls.
void button_prompt_presses(RuntimeState& state, FiredList& fired, u64 now_ms);

// Tick, with the menus' drawing: the bar of every mod's live rows, drawn by the mod
// with the lowest owner number among them.
void prompt_bar_phase(RuntimeState& state, u64 now_ms);

// Unload: no prompt asked for, this mod's rows cleared, its bar off the screen.
void unload_prompts(RuntimeState& state);

} // namespace ormel
