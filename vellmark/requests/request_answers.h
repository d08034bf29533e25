// The boss's answers to a crew request and what follows them: the requester's line, the
// reaction a moment later, and the broke lines when a yes could not be paid.
#pragma once

#include <span>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

inline constexpr u64 kAnswerRepeatMs = 1500;
inline constexpr u64 kReactionDelayMs = 1800;
inline constexpr float kRequesterNearM = 40.0f;
inline constexpr u64 kAskDriverGapMs = 800;

namespace request_lines {
inline constexpr std::string_view kBroke[] = {
    "Seriously, boss? Wallet, BuckMe, and the Vault are all dry?!",
    "Come on, boss... you don't have enough in your wallet, BuckMe, or the Vault!",
    "You're running a ostrel and we're flat broke?! Forget I asked!",
    "Not even BuckMe can cover it? Man, what are we doing out here, boss?!",
};
} // namespace request_lines

// The requester's thank-you or shrug for a yes or a no of that kind.
std::span<const std::string_view> request_reaction_lines(RequestKind kind, bool yes);

// One line of the pool by the requester when he is alive within 40 m of the boss,
// else anchored on the boss under the requester's name.
bool requester_reaction_line(ModCell& context, u64 now, ModState& state, const CrewRequest& request,
                             std::span<const std::string_view> lines);

// The requester's reaction 1800 ms after the answer.
void schedule_request_followup(const CallCtx& ctx, const SharedModState& state, const CrewRequest& request, bool yes);

} // namespace ormel
