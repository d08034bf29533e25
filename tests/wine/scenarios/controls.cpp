// The mod's controls in the real DLL: with a pad in use and the sibling pad mod live on
// the bus, Auto names the PlayStation buttons; a crew request's yes and no prompts go on
// the bus's prompt table, and a tap of D-pad Right shorter than the shortcuts' period,
// seen only by the latch thread, answers it once.
#include <algorithm>
#include <string>

#include "standin/game/layout/pads.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/controls_play.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/menu_play.h"

namespace {

using winhost::BusPeer;
namespace button = standin::layout::pads::button;

int count_logged(const winhost::DemoPlay& play, const std::string& message) {
    const std::vector<std::string> log = play.host.log_messages();
    return static_cast<int>(std::count(log.begin(), log.end(), message));
}

} // namespace

WIN_SCENARIO(controls_a_request_answered_on_the_pad_in_the_playstation_style) {
    std::uint8_t* block = BusPeer::find_block();
    if (!block)
        block = BusPeer::create_block();
    WCHECK(block != nullptr);
    if (!block)
        return;
    standin::Game game;
    winhost::DemoPlay play{host, game};
    WCHECK(winhost::set_up_menu_crew_game(play));
    if (!host.link())
        return;
    auto now = [&] { return winhost::host_now_ms(*host.link()); };
    play.play(100);
    WCHECK(play.logged("vellmark: pad latch thread started"));
    BusPeer pad_mod(block);
    WCHECK(pad_mod.join("ormel-padwick", "1.4.0", now()));

    // A button held (the latch thread's word), the pad mod live: Auto resolves to PlayStation.
    winhost::hold_game_pad(play, button::A);
    WCHECK(winhost::run_test_script(play, "promptstyle auto\n"));
    // The ride texts belong to the vehicles; the chord and the help line are the controls'.
    const std::string ps = "vellmark: promptstyle -> Auto (resolved PlayStation): ";
    const std::string ps_texts = "pad_chord=\"L1 + D-pad Up\", keys_desc=\"Menu: L1 + D-pad Up (or F7). Requests: "
                                 "D-pad Right = yes, D-pad Left = no; D-pad Down asks the driver. Waiting gang "
                                 "vehicle: tap Triangle to ride, hold Triangle to drive. Rebind keys in the launcher.\"";
    bool resolved = false;
    for (const std::string& m : host.log_messages())
        resolved = resolved || (m.starts_with(ps) && m.ends_with(ps_texts));
    WCHECK(resolved);
    winhost::hold_game_pad(play, 0);

    // A request: its prompts on the bus's table, under the mod's owner number.
    WCHECK(winhost::run_test_script(play, "cash\nfavour 4\n"));
    play.play(300);
    pad_mod.beat(now());
    const int owner = pad_mod.slot_named("ormel-vellmark").index + 1;
    std::vector<std::string> ours;
    for (const BusPeer::PromptRow& r : pad_mod.prompt_rows())
        if (r.owner == owner && r.expiry > now())
            ours.push_back(r.text);
    std::sort(ours.begin(), ours.end());
    WCHECK_EQ(ours.size(), 2u);
    WCHECK(ours.size() == 2 && ours[0].starts_with("Cover the rent ($") && ours[0].ends_with(") 60s"));
    WCHECK(ours.size() == 2 && ours[1] == "Say no");
    WCHECK(play.logged("vellmark: request prompt up: yes Shown, no Shown"));

    // A tap of D-pad Right between two runs of the shortcuts answers yes, once.
    play.new_screen_texts();
    winhost::tap_game_pad(play, button::Right);
    WCHECK_EQ(count_logged(play, "vellmark: request: D-pad right (game pad device)"), 1);
    bool paid = false;
    for (const standin::ScreenText& t : play.new_screen_texts())
        paid = paid || t.text.starts_with("Paid $");
    WCHECK(paid);
    play.play(600);
    pad_mod.beat(now());
    for (const BusPeer::PromptRow& r : pad_mod.prompt_rows())
        WCHECK(r.owner != owner || r.expiry <= now());
    WCHECK_EQ(count_logged(play, "vellmark: request: D-pad right (game pad device)"), 1);
    WCHECK_EQ(host.unload(), 0);
}
