// A high-risk op in the real DLL: The Yacht Job was launched with twelve of the fourteen
// soldiers committed and saved; the mod loads it, and once the game clock passes its end
// minute the tick decides it: the reward or the bribe's reset, the fallen, the jailed and
// the others back, all in the saved store; the stand-in game's books balance.
#include <cstdio>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

constexpr const char* kStore = "mods\\ormel-vellmark\\store.txt";

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The value of one key of the store's text.
std::string stored(const std::string& store, const std::string& key) {
    const std::string head = "\n" + key + "\t";
    const std::size_t at = store.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + head.size();
    return store.substr(from, store.find('\n', from) - from);
}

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

std::string soldiers_text() {
    std::string out;
    for (int id = 1; id <= 14; ++id) {
        if (id > 1)
            out += ';';
        const bool committed = id <= 12;
        out += std::to_string(id) + "|S" + std::to_string(id) + (id <= 6 ? "|1|" : "|0|") + std::to_string(id % 9 + 1) +
               "|5|5|15|501d1e55|4|" + (committed ? "2|5480|" : "0|0|");
    }
    return out;
}

// The seed takes the count of ops: two counts, and each checks whichever outcome it got
// (with this host's clock 7 wins and 9 loses).
void resolve_stored_op(winhost::Host& host, int total_ops) {
    // Accepted, elite, bribe and Sea Heli bought; launched at minute 5000 for 480 minutes.
    std::string saved = "# Ormel store 1\n"
                        "ostrel.next_id\t15\n"
                        "ostrel.safe\t100000\n"
                        "ostrel.morale\t60\n"
                        "ostrel.successful_ops\t3\n"
                        "ostrel.game_minutes\t5476\n"
                        "ostrel.heist\t30|2|0:5000:5480:12,11,10,9,8,7,6,5,4,3,2,1\n";
    saved += "ostrel.total_ops\t" + std::to_string(total_ops) + "\n";
    saved += "ostrel.soldiers\t" + soldiers_text() + "\n";
    host.write_game_file(kStore, saved);
    standin::Game game;
    auto me = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&me);
    game.set_clock(10, 0);
    WCHECK(host.load());
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.advance_ms(16);
            game.step(16);
            host.game_input(1, 2, 3, 4);
        }
    };
    auto notifications = [&] {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game.screen_texts())
            if (t.kind == standin::ScreenText::Kind::Notification)
                out.push_back(t.text);
        return out;
    };
    auto result = [&] {
        for (const std::string& n : notifications())
            if (starts_with(n, "The Yacht Job SUCCEEDED!") || starts_with(n, "The Yacht Job FAILED!"))
                return n;
        return std::string();
    };

    frames(63 * 5); // the clock at 10:02: two minutes short of the end
    WCHECK(result().empty());
    frames(63 * 6); // minute 5480 comes at 10:04
    const std::string outcome = result();
    std::printf("high-risk: %s\n", outcome.c_str());
    WCHECK(!outcome.empty());
    WCHECK_EQ(host.unload(), 0);

    std::string store(1, '\n'); // every key then follows a line break
    store += host.read_game_file(kStore);
    const std::vector<std::string> heist = split(stored(store, "ostrel.heist"), '|');
    WCHECK_EQ(heist.size(), 3u);
    if (heist.size() != 3)
        return;
    WCHECK(heist[2].empty()); // no op under way
    WCHECK(heist[1] == "2");  // the approach stays either way
    const unsigned bits = static_cast<unsigned>(std::stoul(heist[0]));
    WCHECK(bits & (1u << 3)); // and so does the Elite Unit
    WCHECK(stored(store, "ostrel.total_ops") == std::to_string(total_ops + 1));


    const std::vector<std::string> roster = split(stored(store, "ostrel.soldiers"), ';');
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
        WCHECK(stored(store, "ostrel.safe") == "1350000");
        WCHECK(stored(store, "ostrel.successful_ops") == "4");
        WCHECK(killed <= 2);
    } else {
        WCHECK(outcome == "The Yacht Job FAILED! Heavy resistance: " + std::to_string(killed) + " soldier(s) KIA, " +
                              std::to_string(jailed) + " jailed. Rebuild and retry anytime.");
        WCHECK(!(bits & (1u << 4))); // only the bribe is to buy again
        WCHECK(!(bits & (1u << 5)));
        WCHECK(stored(store, "ostrel.safe") == "100000");
        WCHECK(killed >= 2 && killed <= 5);
    }
    // The fallen of the Elite Unit and the veterans (4 jobs each) are remembered.
    const std::string fallen = stored(store, "ostrel.fallen");
    WCHECK((killed == 0) == fallen.empty());
    for (const auto& [what, count] : game.unreleased())
        WCHECK(what.empty() && count == 0);
}

} // namespace

WIN_SCENARIO(high_risk_op_resolved_by_the_tick) { resolve_stored_op(host, 7); }
WIN_SCENARIO(high_risk_op_resolved_by_the_tick_other_seed) { resolve_stored_op(host, 9); }
