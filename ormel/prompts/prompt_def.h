// A button-prompt action as a mod registers it.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct PromptActionDef {
    std::string action_name;
    std::vector<u32> game_controls; // control hashes held back while the prompt is live
    u8 pad_input = 0;               // 0 Up ... 13 RS
    u8 key = 0;                     // key index; the action's default hotkey is this key alone
    u8 priority = 50;
};

inline PromptActionDef prompt_action_def(std::string action_name, u8 pad_input, u8 key) {
    return PromptActionDef{std::move(action_name), {}, pad_input, key, 50};
}

} // namespace ormel
