// The demo's controls step, as the player sees it: a driver asks for rent money and the
// boss answers with a quick tap of D-pad Right on the pad, then the Settings page of the
// Crew menu switches the button prompts from Auto to PlayStation.
#include <string>

#include "standin/game/layout/pads.h"
#include "standin/host/win/controls_play.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_controls.h"
#include "standin/host/win/menu_play.h"

namespace demo {

void controls_on_the_pad(winhost::Host& host) {
    using namespace winhost;
    host.release(); // a game and a mapping of its own
    standin::Game game;
    DemoPlay play{host, game};
    demo_say("controls: a driver asks for his sister's rent money");
    if (!set_up_menu_crew_game(play))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    DEMO_CHECK(run_test_script(play, "cash\nfavour 4\n"));
    play.play(300);
    play.new_screen_texts();
    demo_say("controls: a tap of D-pad Right, shorter than the shortcuts' 50 ms: the latch thread caught it");
    tap_game_pad(play, standin::layout::pads::button::Right);
    play.show_new_screen_texts();
    DEMO_CHECK(play.logged("vellmark: request: D-pad right (game pad device)"));

    demo_say("controls: F7, Settings, Enter on Button prompts:");
    press_menu_key(play, kMenuKey);
    play.play(200);
    press_menu_key(play, kVkDown, 8); // Settings
    press_menu_key(play, kVkEnter);
    press_menu_key(play, kVkDown, 3); // Button prompts
    press_menu_key(play, kVkEnter);
    const std::string panel = menu_panel(play);
    say_menu_panel(panel);
    DEMO_CHECK(panel.find("PlayStation") != std::string::npos && panel.find("L1 + D-pad Up") != std::string::npos);
    close_menu(play);
    DEMO_CHECK(host.unload() == 0);
}

} // namespace demo
