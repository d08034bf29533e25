// The Crew menu as a player works it: F7 opens Root, Dispatch plans a Jewelry Heist for
// the two veterans and sends it, and once it is resolved the Ops Log page shows it. Each
// page is printed as the menu scene drew it.
#include <string>
#include <vector>

#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_menu.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/menu_play.h"

namespace demo {

void menu_sends_a_job(winhost::Host& host) {
    using namespace winhost;
    host.release(); // a game and a mapping of its own
    standin::Game game;
    DemoPlay play{host, game};
    demo_say("menu: the veterans Rico and Kilo in the roster, the Crew menu on F7");
    if (!set_up_menu_crew_game(play))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    std::vector<std::string> panels;
    send_jewelry_heist_from_menu(play, &panels);
    DEMO_CHECK(panels.size() == 3);
    const char* steps[] = {"F7 opens Root:", "Down, Enter: the Dispatch page previews the next job:",
                           "Enter on Mission Type, Target Location three times, down to >> DISPATCH NOW <<:"};
    for (std::size_t i = 0; i < panels.size() && i < 3; ++i) {
        demo_say(std::string("menu: ") + steps[i]);
        say_menu_panel(panels[i]);
    }
    const std::string sent = last_shown(game, standin::ScreenText::Kind::Subtitle);
    demo_say("menu: Enter sends it: \"" + sent + "\"");
    DEMO_CHECK(sent.starts_with("Ostrel: 2 soldier(s) off to Jewelry Heist @ Starfish Island Estates"));

    demo_say("menu: the game clock passes the job's end; the mod tick resolves it");
    advance_game_clock(game, 200);
    play.play(4000);
    open_ops_log(play);
    demo_say("menu: Crew, Crew Group Chat (Ops Log):");
    const std::string log_page = menu_panel(play);
    say_menu_panel(log_page);
    DEMO_CHECK(log_page.find("1. ") != std::string::npos && log_page.find("Jewelry Heist") != std::string::npos);
    close_menu(play);
    DEMO_CHECK(host.unload() == 0);
}

} // namespace demo
