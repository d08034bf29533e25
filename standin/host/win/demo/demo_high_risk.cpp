// The demo's high-risk step, as the player sees it: The Yacht Job is under way with twelve
// soldiers committed (the save holds the launch), the game clock runs past its end and
// the mod tick announces the outcome: the yacht won with the Safe's reward, or the job
// failed and only the bribe is to buy again; the fallen, the jailed and the rest come home.
#include "standin/host/win/demo/demo_high_risk.h"

#include <cstdio>
#include <string>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/high_risk_play.h"

namespace demo {

namespace {

void say(const std::string& text) {
    std::printf("demo: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace

void high_risk_op_resolves(winhost::Host& host) {
    using namespace winhost;
    host.release();
    say("high-risk: The Yacht Job is under way (launched at job minute 9000 with the bribe, the Elite Unit and the "
        "Sea Heli: 12 of 14 soldiers out for 8 hours); the job clock stands at 9477");
    standin::Game game;
    DemoPlay play{host, game};
    if (!set_up_yacht_job_under_way(play,
                                    "ostrel.safe\t40000\n"
                                    "ostrel.morale\t70\n"
                                    "ostrel.total_ops\t11\n"
                                    "ostrel.successful_ops\t10\n"
                                    "ostrel.game_minutes\t9477\n",
                                    9000, "1,2,3,4,5,6,7,8,9,10,11,12", 21))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    std::string outcome;
    for (int second = 0; second < 20 && outcome.empty(); ++second) {
        play.play(63 * 16);
        outcome = yacht_job_outcome(game);
    }
    if (outcome.empty())
        return check_failed(__FILE__, __LINE__, "the tick did not resolve the op");
    const auto clock = game.clock();
    std::printf("demo:   the game clock reads %02u:%02u\n", clock.first, clock.second);
    std::printf("demo:   on screen: \"%s\"\n", outcome.c_str());
    std::printf("demo: ormel_unload() = %d\n", host.unload());

    const std::string heist = stored_value(host, "ostrel.heist");
    const bool won = outcome.rfind("The Yacht Job SUCCEEDED!", 0) == 0;
    std::printf("demo:   saved: Safe %s, ops %s (%s won), fallen [%s], heist flags %s\n",
                stored_value(host, "ostrel.safe").c_str(), stored_value(host, "ostrel.total_ops").c_str(),
                stored_value(host, "ostrel.successful_ops").c_str(), stored_value(host, "ostrel.fallen").c_str(),
                heist.c_str());
    if (heist.size() < 3 || heist.back() != '|')
        return check_failed(__FILE__, __LINE__, "the op is still under way in the save");
    if (won && stored_value(host, "ostrel.safe") != "1290000")
        return check_failed(__FILE__, __LINE__, "the reward did not reach the Safe");
    if (stored_value(host, "ostrel.soldiers").find("|2|9480|") != std::string::npos)
        return check_failed(__FILE__, __LINE__, "a soldier is still out on the op");
    say(won ? "high-risk: the yacht is owned; the crew that made it home is Available again"
            : "high-risk: the job failed; the Elite Unit and the Sea Heli stay, only the bribe is to buy again");
}

} // namespace demo
