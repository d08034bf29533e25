// A mod's request for a line of text from the player.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/callable.h"
#include "ormel-rt/error.h"

namespace ormel {

struct CallCtx;

// Run once with the text the player accepted, or none when the prompt was
// cancelled or could not be shown.
using TextPromptAnswer = Callable<Status(const CallCtx&, std::optional<std::string>)>;

struct TextPromptRequest {
    std::string title;
    std::string initial_text;
    TextPromptAnswer answer;
};

// Posts the request for the next tick. Refused with Busy while an earlier one
// has not been taken yet; the new request is then dropped without an answer.
Status request_text_prompt(const CallCtx& ctx, TextPromptRequest request);

} // namespace ormel
