// The demo's high-risk step, as the player sees it: The Yacht Job is under way with twelve
// soldiers committed (the save holds the launch), the game clock runs past its end and
// the mod tick announces the outcome: the yacht won with the Safe's reward, or the job
// failed and only the bribe is to buy again; the fallen, the jailed and the rest come home.
#include "standin/host/win/demo_high_risk.h"

#include <cstdio>
#include <string>

#include "standin/game/game.h"
#include "standin/game/game_imports.h"

namespace demo {

namespace {

// Relative to the game folder; the prepared save goes in under this name and the result is read
// back from it.
constexpr const char* kStore = "mods\\ormel-vellmark\\store.txt";

void say(const std::string& text) {
    std::printf("demo: %s\n", text.c_str());
    std::fflush(stdout);
}

// Finds the value by searching for line break, key and tab together, so a key that is only the
// start or the tail of another one does not match. The text must therefore have a line break
// before its first key. A missing key gives an empty string; a value on a last line with no line
// break runs to the end, because substr cuts an oversized length.
std::string stored(const std::string& store, const std::string& key) {
    const std::string head = "\n" + key + "\t";
    const std::size_t at = store.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + head.size();
    return store.substr(from, store.find('\n', from) - from);
}

// One record for each soldier, fields closed by '|' and records parted by ';' with none after the
// last. For id 7 this gives "7|Tito|0|9|5|5|15|501d1e55|3|2|9480|": 7 % 9 + 2 is 9. Ids 1 to 12
// get "2|9480|", which has to agree with the heist line of the store; 13 and 14 get "0|0|".
std::string roster_text() {
    const char* names[] = {"Rico", "Kilo", "Dom", "Vega", "Nash", "Jules", "Tito",
                           "Mack", "Ray",  "Luz", "Cruz", "Bo",   "Sal",   "Ivy"};
    std::string out;
    for (int id = 1; id <= 14; ++id) {
        if (id > 1)
            out += ';';
        out += std::to_string(id) + "|" + names[id - 1] + (id <= 6 ? "|1|" : "|0|") + std::to_string(id % 9 + 2) +
               "|5|5|15|501d1e55|3|" + (id <= 12 ? "2|9480|" : "0|0|");
    }
    return out;
}

} // namespace

void high_risk_op_resolves(winhost::Host& host) {
    host.release();
    say("high-risk: The Yacht Job is under way (launched at job minute 9000 with the bribe, the Elite Unit and the "
        "Sea Heli: 12 of 14 soldiers out for 8 hours); the job clock stands at 9477");
    // The heist line runs from 9000 to 9480 and names the same twelve ids that roster_text marks
    // with 9480. With game_minutes at 9477 only three job minutes are left to play.
    host.write_game_file(kStore, "# Ormel store 1\n"
                                 "ostrel.next_id\t15\n"
                                 "ostrel.safe\t40000\n"
                                 "ostrel.morale\t70\n"
                                 "ostrel.total_ops\t11\n"
                                 "ostrel.successful_ops\t10\n"
                                 "ostrel.game_minutes\t9477\n"
                                 "ostrel.heist\t30|2|0:9000:9480:1,2,3,4,5,6,7,8,9,10,11,12\n"
                                 "ostrel.soldiers\t" +
                                     roster_text() + "\n");
    standin::Game game;
    standin::EntityRef boss = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&boss);
    game.set_clock(21, 0);
    if (!host.load())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    standin::GameImports::install();
    // link() is followed only once load() has succeeded.
    standin::link_game_image(*host.link());
    // The host's clock and the game move by the same 16 ms in each frame, before the input call.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.advance_ms(16);
            game.step(16);
            host.game_input(1, 2, 3, 4);
        }
    };
    std::string outcome;
    // 63 frames of 16 ms are 1008 ms, so a round is about one second of play; the loop ends with
    // the first round that shows an outcome, or after 20.
    for (int second = 0; second < 20 && outcome.empty(); ++second) {
        frames(63);
        // The whole list is read again each round. Only notifications that begin with the job's
        // name count, whichever way it ended.
        for (const standin::ScreenText& t : game.screen_texts())
            if (t.kind == standin::ScreenText::Kind::Notification && t.text.rfind("The Yacht Job ", 0) == 0)
                outcome = t.text;
    }
    if (outcome.empty())
        return winhost::check_failed(__FILE__, __LINE__, "the tick did not resolve the op");
    const auto clock = game.clock();
    std::printf("demo:   the game clock reads %02u:%02u\n", clock.first, clock.second);
    std::printf("demo:   on screen: \"%s\"\n", outcome.c_str());
    std::printf("demo: ormel_unload() = %d\n", host.unload());

    // The save is read after the unload, so the checks below judge the file as the mod left it.
    std::string store(1, '\n'); // every key then follows a line break
    store += host.read_game_file(kStore);
    const std::string heist = stored(store, "ostrel.heist");
    const bool won = outcome.rfind("The Yacht Job SUCCEEDED!", 0) == 0;
    std::printf("demo:   saved: Safe %s, ops %s (%s won), fallen [%s], heist flags %s\n",
                stored(store, "ostrel.safe").c_str(), stored(store, "ostrel.total_ops").c_str(),
                stored(store, "ostrel.successful_ops").c_str(), stored(store, "ostrel.fallen").c_str(), heist.c_str());
    // The last field of the heist line must be empty. While the op runs the line ends in the last
    // soldier id, as in "...,11,12", and fails here. The length test also turns down a missing key
    // and keeps back() off an empty string.
    if (heist.size() < 3 || heist.back() != '|')
        return winhost::check_failed(__FILE__, __LINE__, "the op is still under way in the save");
    // 40000 in the Safe at the start plus a reward of 1250000 makes 1290000. A failed job skips
    // this check.
    if (won && stored(store, "ostrel.safe") != "1290000")
        return winhost::check_failed(__FILE__, __LINE__, "the reward did not reach the Safe");
    // This is the tail roster_text wrote for each committed soldier; one left over means that
    // soldier was not brought home.
    if (stored(store, "ostrel.soldiers").find("|2|9480|") != std::string::npos)
        return winhost::check_failed(__FILE__, __LINE__, "a soldier is still out on the op");
    say(won ? "high-risk: the yacht is owned; the crew that made it home is Available again"
            : "high-risk: the job failed; the Elite Unit and the Sea Heli stay, only the bribe is to buy again");
}

} // namespace demo
