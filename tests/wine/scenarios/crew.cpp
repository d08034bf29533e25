// The first crew in the real DLL: the scan key recruits two soldiers from the civilians
// near the boss, the test script sends them on a job, and once the game clock passes its
// end the mod tick resolves it, pays the wallet and the Safe, logs it and saves.
#include <string>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/win_host.h"

namespace {

using Text = standin::ScreenText;
using winhost::last_shown;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

WIN_SCENARIO(crew_recruit_dispatch_and_pay_out) {
    standin::Game game;
    winhost::DemoPlay play{host, game};
    const bool mapped = winhost::set_up_crew_game(play);
    WCHECK(mapped);
    if (!mapped)
        return;
    winhost::place_two_willing_soldiers(play);
    auto scan = [&] {
        play.press_key(winhost::kScanKey);
        play.play(48);
        return last_shown(game, Text::Kind::Subtitle);
    };

    // "Recruited Name (CMB ..." gives the name.
    auto recruited = [](const std::string& text) {
        const std::string head = "Recruited ";
        const std::size_t end = text.find(" (");
        return text.starts_with(head) && end != std::string::npos ? text.substr(head.size(), end - head.size())
                                                                  : std::string();
    };

    // A scan shows the nearer one; a second within 15 s recruits him. Then the other.
    WCHECK(has(scan(), "Scan (4m): [Willing Soldier] "));
    std::string joined = scan();
    WCHECK(has(joined, " - following you"));
    const std::string first = recruited(joined);
    WCHECK(has(scan(), "Scan (7m): [Willing Soldier] "));
    play.play(15000); // the second scan's window has passed: this one only shows him again
    WCHECK(has(scan(), "Scan (7m): [Willing Soldier] "));
    const std::string second = recruited(scan());
    WCHECK(!first.empty() && !second.empty());
    // Saved behind the veterans, with the next ids.
    const std::string roster = winhost::stored_value(host, "ostrel.soldiers");
    WCHECK(has(roster, ";3|" + first + "|") && has(roster, ";4|" + second + "|"));
    // Sent home they are free for a job.
    play.press_key(winhost::kDismissKey);
    play.play(48);
    WCHECK(last_shown(game, Text::Kind::Notification) == "Sent 2 soldier(s) home.");

    // The test script sends the veterans and the recruits on a Jewelry Heist.
    const std::int32_t wallet_before = game.item_count(play.player, winhost::kCashItem);
    WCHECK(winhost::dispatch_jewelry_heist(play));
    const std::string sent = last_shown(game, Text::Kind::Subtitle);
    WCHECK(sent.starts_with("Ostrel: 4 soldier(s) off to Jewelry Heist @ Starfish Island Estates (0.7 km). Back in "
                            "about 3h 14m game time"));
    WCHECK(!winhost::stored_value(host, "ostrel.active_ops").empty());

    // Short of its end (the game clock also moves as the frames play) nothing happens;
    // once the clock passes it the next mod tick resolves it.
    winhost::advance_game_clock(game, 180);
    play.play(1100);
    WCHECK(winhost::stored_value(host, "ostrel.total_ops") == "0");
    WCHECK(last_shown(game, Text::Kind::Notification).find("JOB DONE") == std::string::npos);
    winhost::advance_game_clock(game, 20);
    play.play(4000); // and 2.5 s later the crew's pay leaves the wallet when it all went in
    WCHECK(winhost::stored_value(host, "ostrel.total_ops") == "1");
    WCHECK(winhost::stored_value(host, "ostrel.active_ops").empty());
    std::string done;
    for (const Text& t : game.screen_texts())
        if (t.text.starts_with("Ostrel JOB DONE: ") || t.text.starts_with("Ostrel FAILED: "))
            done = t.text;
    WCHECK(done.starts_with("Ostrel JOB DONE: Jewelry Heist @ Starfish Island Estates! Score $"));
    WCHECK(play.logged("vellmark: " + done));
    WCHECK(has(winhost::stored_value(host, "ostrel.ops_log"), "SUCCESS Jewelry Heist: score $"));
    WCHECK(winhost::stored_value(host, "ostrel.successful_ops") == "1");
    // The boss's share in the stand-in's books: the wallet's gain and the Safe add up to
    // what he earned.
    const std::int32_t wallet = game.item_count(play.player, winhost::kCashItem);
    const std::string safe = winhost::stored_value(host, "ostrel.safe");
    const std::string earned = winhost::stored_value(host, "ostrel.total_earned");
    WCHECK(wallet > wallet_before);
    WCHECK(!earned.empty() && earned != "0");
    WCHECK_EQ(static_cast<long long>(wallet - wallet_before) + std::stoll(safe.empty() ? "0" : safe),
              std::stoll(earned.empty() ? "0" : earned));
    WCHECK_EQ(host.unload(), 0);
}
