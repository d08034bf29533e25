// What the button prompts keep in the mod's context: the prompt records built at
// start-up, the prompts the mod asks for now, its own table when it has no bus slot,
// and what the prompt bar last put on the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/prompt_table.h"

namespace ormel {

// A prompt action as start-up resolved it, in the order of registration.
struct PromptRecord {
    std::string action_name;
    std::vector<u32> game_controls; // held back while the prompt is live
    std::string key_label;          // the action's first binding in display form; empty when unbound
    u64 action = 0;
    u8 pad_input = 0;
    u8 priority = 0;

    // The table's button: pad input + 1, 0 for an input beyond the pad's 14.
    u8 button() const { return pad_input < bus::kPromptButtons ? static_cast<u8>(pad_input + 1) : u8{0}; }
};

// A prompt the mod asks for: its record and until when the last push keeps it.
struct ShownPrompt {
    usize prompt = 0;
    u64 expiry = 0;
};

struct PromptState {
    std::vector<PromptRecord> records;
    // At most one entry per button.
    std::vector<ShownPrompt> shown;
    // Taken in place of the shared table while the mod holds no bus slot.
    std::unique_ptr<bus::PromptTable> local_table;
    // No row of this mod is live from then on: the latest expiry a push wrote. Only
    // this mod writes rows under its owner number, so until then the bar has nothing
    // of its own to draw.
    u64 rows_until = 0;
    // The bar text this mod last put into the game's help-text box.
    std::optional<std::string> bar_text;
    // The sibling scan for the PlayStation names, every 2000 ms: the time the next
    // one is due (0 before the first).
    u64 next_scan = 0;
    bool playstation = false;
};

} // namespace ormel
