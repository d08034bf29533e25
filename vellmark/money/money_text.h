// Money as the player reads it: the "$1,234,567" text of every figure, and the
// summary of where the boss's money is.
#pragma once

#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"

namespace ormel {

// "$" and the whole dollars with a ',' before every group of three from the right.
std::string format_money(u64 dollars);
void write_money(TextSink& sink, u64 dollars);

// The boss's money in its three places.
struct Wallet {
    u64 cash = 0;  // the wallet
    u64 bank = 0;  // the game's bank
    u64 stash = 0; // the Ostrel Safe
    u64 total = 0; // the three added (saturating)

    static Wallet of(u64 cash, u64 bank, u64 stash);
    void fmt_debug(TextSink& sink) const;
    bool operator==(const Wallet&) const = default;
};

// "Wallet $x + BuckMe $y + Vault $z" with only the places that hold money; "$0" for none.
std::string wallet_summary_text(const Wallet& wallet);

} // namespace ormel
