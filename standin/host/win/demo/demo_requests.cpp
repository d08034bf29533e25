// The demo's crew requests step, as the player sees it: a driver asks for bail money and
// the boss says yes, paying from his wallet, his bank and the Ostrel Safe in that order,
// and morale rises; another asks for his sister's rent and the boss says no, and morale
// falls. The requests come through the test script, as the ride would raise them.
#include "standin/host/win/demo/demo_requests.h"

#include <cinttypes>
#include <cstdio>

#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/requests_play.h"

namespace demo {

namespace {

void show_texts(winhost::RequestsPlay& play) {
    for (const std::string& t : play.new_texts())
        std::printf("demo:   on screen: \"%s\"\n", t.c_str());
}

void show_money(winhost::RequestsPlay& play, std::uint64_t safe) {
    std::printf("demo:   wallet $%" PRId64 ", BuckMe $%" PRId64 ", Ostrel Safe $%" PRIu64 "\n", play.wallet(),
                play.bank(), safe);
}

} // namespace

void requests_answered(winhost::Host& host) {
    winhost::demo_say("requests: the boss has $1,000 in his wallet, $2,000 in the bank and $10,000 in the Ostrel Safe");
    winhost::RequestsPlay play(host, 10000);
    if (!play.ok())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    play.game().set_currency(play.boss(), winhost::RequestsPlay::kUnified, 1000);
    play.game().set_currency(play.boss(), winhost::RequestsPlay::kBankKind, 2000);
    show_money(play, 10000);

    winhost::demo_say("requests: Tito asks for his cousin's bail");
    if (!play.script("favour 1"))
        return winhost::check_failed(__FILE__, __LINE__, "the test script did not run");
    const std::optional<std::uint32_t> cost = play.last_request_cost();
    if (!cost)
        return winhost::check_failed(__FILE__, __LINE__, "no request was made");
    std::printf("demo:   the bail is $%u\n", *cost);
    winhost::demo_say("requests: the boss says yes (the yes prompt, D-pad Right)");
    play.script("yes");
    show_texts(play);
    const std::optional<winhost::RequestsPlay::Report> paid = play.report();
    if (!paid || paid->open || paid->morale != 64)
        return winhost::check_failed(__FILE__, __LINE__, "the yes did not close the request at morale 64");
    show_money(play, paid->safe);
    const std::int64_t before = 1000 + 2000 + 10000;
    const std::int64_t after = play.wallet() + play.bank() + static_cast<std::int64_t>(paid->safe);
    std::printf("demo:   the boss's money went from $%" PRId64 " to $%" PRId64 "; morale %d\n", before, after,
                paid->morale);
    if (before - after != *cost || play.wallet() != 0 || play.bank() != 0)
        return winhost::check_failed(__FILE__, __LINE__, "the bail was not paid wallet, then bank, then Safe");

    winhost::demo_say("requests: Tito asks for his sister's back rent; the boss says no (D-pad Left)");
    play.script("favour 4");
    play.script("no");
    show_texts(play);
    const std::optional<winhost::RequestsPlay::Report> refused = play.report();
    if (!refused || refused->open || refused->morale != 61 || refused->safe != paid->safe)
        return winhost::check_failed(__FILE__, __LINE__, "the no did not cost 3 morale and nothing else");
    std::printf("demo:   morale %d, the Safe still $%" PRIu64 "\n", refused->morale, refused->safe);
    std::printf("demo: ormel_unload() = %d\n", host.unload());
}

} // namespace demo
