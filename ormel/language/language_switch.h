// Switching the game's own text language once, at run time, to the one the
// `ormel.game_language` setting names: through the game's settings object, on the
// measured game build only, with a bounded number of tries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct LanguageSwitch {
    std::optional<std::string> wanted; // none: leave the game's language alone
    u64 next_try = 0;
    u32 tries = 0; // one counter for both give-up limits
    bool finished = false;
};

// Counts one try; at the limit, logs the reason and finishes.
void count_until_give_up(LanguageSwitch& record, u32 limit, std::string_view reason);

// One attempt once `now` has reached the next try (the tick's game-language phase).
void language_switch_step(LanguageSwitch& record, u64 now);

} // namespace ormel
