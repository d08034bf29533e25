// The one pay operation every purchase of the mod goes through: the Ostrel Safe first,
// then the wallet; all or nothing.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ModState;

// Success, or the text for the player. The caller saves the state and writes its own
// messages.
struct PayOutcome {
    std::optional<std::string> refusal;

    bool ok() const { return !refusal; }
};

// The wallet gives up at most this much per take, so larger wallet parts go in chunks.
inline constexpr u32 kWalletTakeChunk = 10000;

PayOutcome pay_from_safe_then_wallet(ModState& state, u32 amount);

// Takes exactly `amount` from the boss's wallet, chunk by chunk; on any shortfall what
// was taken goes back and the answer is false. What the wallet will not take back goes
// into the Safe, so it stays the boss's.
bool take_from_wallet(const Ped& boss, u32 amount, u64& safe);
// Puts money back into the boss's wallet in the chunks it accepts; answers what could
// not be put back.
u64 give_back_to_wallet(const Ped& boss, u64 amount);

} // namespace ormel
