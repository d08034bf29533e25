// Emptying the Ostrel Safe into the game's bank, at most 100,000 a run; when the bank
// refuses, what fits goes into the wallet instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"

namespace ormel {

struct ModState;

inline constexpr u64 kSafeBankReportDelayMs = 2000;

struct SafeToBankOutcome {
    bool moved = false; // the Safe changed: the caller saves
    std::string notification;
    std::vector<std::string> log;
    // After a deposit: the inventory's first counter before it, for the report 2 s later.
    std::optional<std::optional<u64>> report_counter_before;
};

// NotInGame without the boss; an error giving the wallet its cash leaves the Safe as it
// was and is answered.
Result<SafeToBankOutcome> collect_safe_to_bank(ModState& state);

// The bank balance and the first counter logged 2 s after a deposit.
void schedule_safe_bank_report(const CallCtx& ctx, std::optional<u64> counter_before);

} // namespace ormel
