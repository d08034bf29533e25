// A won job's money: the boss share into the wallet up to its room for job money, the
// rest into the Ostrel Safe; when the whole fenced value fits, it all goes into the
// wallet and the crew's pay is taken back out a little later.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ModState;
struct Notices;
struct OpOutcome;

// The wallet never takes job money above this much held.
inline constexpr u32 kJobWalletCap = 20000;
inline constexpr u64 kCrewPayWithdrawDelayMs = 2500;

struct JobPayment {
    u32 wallet = 0; // what the wallet keeps of the boss share
    u32 safe = 0;   // what went into the Safe
    bool deferred = false;

    bool operator==(const JobPayment&) const = default;
};

// 20,000 less the cash held; 0 when the wallet holds more or cannot be read.
u32 job_wallet_room(std::optional<u32> cash);

struct JobPayout {
    JobPayment payment;
    // Deferred: the crew's pay to take back out of the wallet, with the note to show then.
    std::optional<u32> withdraw;
};

// Pays the outcome's boss share. A note that is not deferred is raised now; without the
// boss everything goes into the Safe and the note is dropped.
JobPayout pay_job_result(ModState& state, const OpOutcome& outcome, const std::optional<std::string>& note,
                         Notices& notices);

// Takes the crew's pay (at most what the wallet holds) back out of the boss's wallet, in
// parts the wallet gives per take. NotInGame without the boss, the read's error when the
// wallet can't be read; a refused part ends it with the game's error (what was taken
// stays taken, and the log says how much).
Result<u32> withdraw_crew_pay(u32 crew_pay);

// Schedules the deferred withdrawal: it shows the note only once the whole pay was taken.
void schedule_crew_pay_withdraw(const CallCtx& ctx, std::optional<std::string> note, u32 crew_pay);

} // namespace ormel
