// The Crew menu in the real DLL: F7 opens Root, the player walks to Dispatch, plans a
// Jewelry Heist for the two veterans and sends it, and once the game clock passes its end
// the mod tick resolves it and the Ops Log page shows it.
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/menu_play.h"
#include "standin/host/win/win_host.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

WIN_SCENARIO(menu_dispatch_and_ops_log) {
    standin::Game game;
    winhost::DemoPlay play{host, game};
    const bool mapped = winhost::set_up_menu_crew_game(play);
    WCHECK(mapped);
    if (!mapped)
        return;
    WCHECK(play.logged("action `menu` on F7"));

    std::vector<std::string> panels;
    winhost::send_jewelry_heist_from_menu(play, &panels);
    WCHECK_EQ(panels.size(), 3u);
    if (panels.size() != 3)
        return;
    WCHECK(has(panels[0], "== Rep 0 | Crew 2/6 ==\n   1/10\n > Ostrel Safe"));
    WCHECK(has(panels[0], "\n   Dispatch Squad Mission"));
    WCHECK(has(panels[1], "== Dispatch ==\n   1/7\n > Mission Type"));
    WCHECK(has(panels[1], "Gang Base Raid\n"));
    WCHECK(has(panels[2], "Jewelry Heist\n"));
    WCHECK(has(panels[2], "Starfish Isl.\n"));
    WCHECK(has(panels[2], "\n > >> DISPATCH NOW <<"));
    WCHECK(play.logged("vellmark: menu: page 2 row 5 >> DISPATCH NOW <<"));
    WCHECK(winhost::last_shown(game, standin::ScreenText::Kind::Subtitle)
               .starts_with("Ostrel: 2 soldier(s) off to Jewelry Heist @ Starfish Island Estates (0.7 km). Back in "
                            "about 3h 14m game time"));
    WCHECK(!winhost::stored_value(host, "ostrel.active_ops").empty());
    WCHECK(winhost::menu_panel(play).empty());

    // Once the game clock passes its end the mod tick resolves it.
    winhost::advance_game_clock(game, 200);
    play.play(4000);
    WCHECK(winhost::stored_value(host, "ostrel.active_ops").empty());
    WCHECK(winhost::stored_value(host, "ostrel.total_ops") == "1");

    winhost::open_ops_log(play);
    const std::string log_page = winhost::menu_panel(play);
    WCHECK(has(log_page, "== Ops Log ==\n"));
    WCHECK(has(log_page, "\n > 1. SUCCESS Jewelry Heist: score $") || has(log_page, "\n > 1. FAILED Jewelry Heist"));
    WCHECK(play.logged("vellmark: menu: page 13 row 3 Crew Group Chat (Ops Log)"));
    winhost::close_menu(play);
    WCHECK_EQ(host.unload(), 0);
}
