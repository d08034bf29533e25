// A high-risk op in the real DLL: The Yacht Job was launched with twelve of the fourteen
// soldiers committed and saved; the mod loads it, and once the game clock passes its end
// minute the tick decides it: the reward or the bribe's reset, the fallen, the jailed and
// the others back, all in the saved store; the stand-in game's books balance.
#include <cstdio>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/high_risk_play.h"
#include "standin/host/win/win_host.h"

namespace {

using namespace winhost;

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (!text.empty()) {
        const std::size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    return out;
}

// The seed takes the count of ops: two counts, and each checks whichever outcome it got
// (with this host's clock 7 wins and 9 loses).
void resolve_stored_op(Host& host, int total_ops) {
    // Launched at minute 5000 for 480 minutes; the job clock at 5476.
    standin::Game game;
    DemoPlay play{host, game};
    WCHECK(set_up_yacht_job_under_way(play,
                                      "ostrel.safe\t100000\n"
                                      "ostrel.morale\t60\n"
                                      "ostrel.successful_ops\t3\n"
                                      "ostrel.game_minutes\t5476\n"
                                      "ostrel.total_ops\t" +
                                          std::to_string(total_ops) + "\n",
                                      5000, "12,11,10,9,8,7,6,5,4,3,2,1", 10));
    auto frames = [&](int n) { play.play(static_cast<std::uint64_t>(n) * 16); };
    auto result = [&] { return yacht_job_outcome(game); };
    auto stored = [&](const char* key) { return stored_value(host, key); };

    frames(63 * 5); // the clock at 10:02: two minutes short of the end
    WCHECK(result().empty());
    frames(63 * 6); // minute 5480 comes at 10:04
    const std::string outcome = result();
    std::printf("high-risk: %s\n", outcome.c_str());
    WCHECK(!outcome.empty());
    WCHECK_EQ(host.unload(), 0);

    const std::vector<std::string> heist = split(stored("ostrel.heist"), '|');
    WCHECK_EQ(heist.size(), 3u);
    if (heist.size() != 3)
        return;
    WCHECK(heist[2].empty()); // no op under way
    WCHECK(heist[1] == "2");  // the approach stays either way
    const unsigned bits = static_cast<unsigned>(std::stoul(heist[0]));
    WCHECK(bits & (1u << 3)); // and so does the Elite Unit
    WCHECK(stored("ostrel.total_ops") == std::to_string(total_ops + 1));


    const std::vector<std::string> roster = split(stored("ostrel.soldiers"), ';');
    int jailed = 0;
    for (const std::string& record : roster) {
        const std::vector<std::string> f = split(record, '|');
        WCHECK(f.size() >= 11 && f[9] != "2"); // nobody is still out on the op
        if (f.size() >= 11 && f[9] == "1")
            ++jailed;
    }
    const int killed = 14 - static_cast<int>(roster.size());
    const std::string losses = killed + jailed > 0
                                   ? std::to_string(killed) + " KIA, " + std::to_string(jailed) + " jailed."
                                   : std::string("Zero losses!");
    if (starts_with(outcome, "The Yacht Job SUCCEEDED!")) {
        WCHECK(outcome == "The Yacht Job SUCCEEDED! OWNED LUXURY YACHT off Ocean Beach (map blip added!) + "
                          "$1,250,000 to Safe! " +
                              losses);
        WCHECK(bits & (1u << 5)); // owned
        WCHECK(bits & (1u << 4));
        WCHECK(stored("ostrel.safe") == "1350000");
        WCHECK(stored("ostrel.successful_ops") == "4");
        WCHECK(killed <= 2);
    } else {
        WCHECK(outcome == "The Yacht Job FAILED! Heavy resistance: " + std::to_string(killed) + " soldier(s) KIA, " +
                              std::to_string(jailed) + " jailed. Rebuild and retry anytime.");
        WCHECK(!(bits & (1u << 4))); // only the bribe is to buy again
        WCHECK(!(bits & (1u << 5)));
        WCHECK(stored("ostrel.safe") == "100000");
        WCHECK(killed >= 2 && killed <= 5);
    }
    // The fallen of the Elite Unit and the veterans are remembered.
    const std::string fallen = stored("ostrel.fallen");
    WCHECK((killed == 0) == fallen.empty());
    for (const auto& [what, count] : game.unreleased())
        WCHECK(what.empty() && count == 0);
}

} // namespace

WIN_SCENARIO(high_risk_op_resolved_by_the_tick) { resolve_stored_op(host, 7); }
WIN_SCENARIO(high_risk_op_resolved_by_the_tick_other_seed) { resolve_stored_op(host, 9); }
