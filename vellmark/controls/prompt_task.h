// The mod's button prompts, every 250 ms: the chat, stop and request prompts, the help
// line in a style other than the device used last, the crew's queued speech and the
// crew's relationships.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/state/crew_request.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Runs again 250 ms later, always.
TimerAnswer publish_prompts_task(const CallCtx& ctx, const SharedModState& state, u64 now);

// The yes prompt's first part by request kind: "Hire the cousin" .. "Save the family shop".
std::string_view request_yes_label(RequestKind kind);
// The yes prompt: "{label} ({cost}) {s}s" with the seconds left of the first minute, in
// steps of 5; none once the request is more than 60,000 ms old.
std::optional<std::string> request_yes_prompt(const CrewRequest& request, u64 now);

} // namespace ormel
