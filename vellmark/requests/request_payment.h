// Paying a crew request: the wallet first, then the bank, then the Ostrel Safe, all or
// nothing. Every part taken is checked against what was asked, and when a later part
// fails, every part already taken goes back where it came from.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "vellmark/money/money_text.h"

namespace ormel {

struct ModState;

struct RequestPayment {
    std::optional<std::string> failure; // the text for the player
    Wallet parts;                       // what each place paid (on success)

    bool ok() const { return !failure; }
};

RequestPayment pay_request(ModState& state, u32 cost);

} // namespace ormel
