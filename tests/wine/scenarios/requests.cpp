// Crew requests in the real DLL: a yes the boss cannot pay keeps the request open, so
// does a yes the bank refuses half-way (the wallet part goes back), then the yes pays
// wallet, then bank, the Safe untouched, and morale rises; a no costs morale only.
#include <string>
#include <vector>

#include "standin/host/win/requests_play.h"

namespace {

bool shown(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}

std::string money(std::uint64_t v) {
    const std::string digits = std::to_string(v);
    std::string out = "$";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

WIN_SCENARIO(requests_a_failed_yes_keeps_the_request_open) {
    winhost::RequestsPlay play(host, 1000);
    WCHECK(play.ok());
    play.game().set_currency(play.boss(), winhost::RequestsPlay::kUnified, 1000);

    WCHECK(play.script("favour 1")); // Bail: $3,000 to $8,000
    const std::optional<std::uint32_t> cost = play.last_request_cost();
    WCHECK(cost && *cost >= 3000 && *cost <= 8000);
    play.new_texts();
    WCHECK(play.script("yes"));
    WCHECK(shown(play.new_texts(), "Not enough funds — Need " + money(*cost) +
                                       " — Wallet $1,000 + BuckMe $0 + Gang Vault $1,000 = $2,000."));
    std::optional<winhost::RequestsPlay::Report> r = play.report();
    WCHECK(r && r->open && r->cost == *cost && r->morale == 60 && r->safe == 1000);
    WCHECK_EQ(play.wallet(), 1000);

    // The bank refuses after the wallet part was taken: it goes back.
    play.game().set_currency(play.boss(), winhost::RequestsPlay::kBankKind, 10000);
    play.game().fail_one_call("commit_transaction", 1);
    WCHECK(play.script("yes"));
    WCHECK(shown(play.new_texts(), "Not enough funds — BuckMe bank refused the withdrawal."));
    WCHECK_EQ(play.wallet(), 1000);
    WCHECK_EQ(play.bank(), 10000);
    r = play.report();
    WCHECK(r && r->open && r->morale == 60 && r->safe == 1000);

    WCHECK(play.script("yes"));
    WCHECK(shown(play.new_texts(), "Paid " + money(*cost) + " (Wallet $1,000 + BuckMe " + money(*cost - 1000) +
                                       ") for bail for their cousin. Morale 64 (+4)."));
    WCHECK_EQ(play.wallet(), 0);
    WCHECK_EQ(play.bank(), 10000 - (static_cast<std::int64_t>(*cost) - 1000));
    r = play.report();
    WCHECK(r && !r->open && r->morale == 64 && r->safe == 1000);

    WCHECK(play.script("favour 4")); // Rent
    WCHECK(play.script("no"));
    WCHECK(shown(play.new_texts(), "Said no to Tito. Morale 61 (-3)."));
    r = play.report();
    WCHECK(r && !r->open && r->morale == 61 && r->safe == 1000);
    WCHECK_EQ(play.bank(), 10000 - (static_cast<std::int64_t>(*cost) - 1000));
    const std::string store = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    WCHECK(store.find("\nostrel.morale\t61\n") != std::string::npos);
    WCHECK_EQ(host.unload(), 0);
}
