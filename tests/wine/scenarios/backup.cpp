// Backup in the real DLL: two soldiers of the stored roster are called by the backup
// action, walk with the boss, take the seats of his car and are sent home again; the one
// with a recorded look is dressed back in it, the other gets his recorded.
#include <string>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/win_host.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool shown(const standin::Game& game, const std::string& text) {
    for (const standin::ScreenText& t : game.screen_texts())
        if (t.text == text)
            return true;
    return false;
}

} // namespace

WIN_SCENARIO(backup_walks_rides_and_goes_home) {
    standin::Game game;
    winhost::DemoPlay play{host, game};
    const bool mapped = winhost::set_up_backup_roster(play);
    WCHECK(mapped);
    if (!mapped)
        return;
    const standin::EntityRef me = play.player;
    auto frames = [&](int n) { play.play(static_cast<std::uint64_t>(n) * 16); };

    WCHECK_EQ(host.queue_action("ostrel_backup"), 0);
    frames(60); // the models stream in, the retry spawns them
    WCHECK(shown(game, "Vellmark: 2 soldier(s) with you."));
    std::string log = host.read_game_file("ormel.log");
    WCHECK(has(log, "vellmark: backup 1 as model 501d1e55"));
    WCHECK(has(log, "vellmark: backup 2 as model 501d1e55"));
    std::vector<standin::EntityRef> crew;
    for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
        if (e.id != me.id)
            crew.push_back(e);
    WCHECK_EQ(crew.size(), 2u);
    for (const auto& c : crew)
        WCHECK_EQ(game.group_of(c), winhost::kPlayerGroup);

    // The boss gets into a car: they walk in and sit down.
    auto car = game.spawn(standin::Kind::Vehicle, {{104, 200, 10}});
    frames(4);
    game.put_in_seat(me, car, -1);
    frames(5 * 63); // five mod ticks
    for (const auto& c : crew)
        WCHECK(game.seat_of(c).has_value());
    // Meanwhile Rico was dressed back in his look and Kilo's was recorded.
    log = host.read_game_file("ormel.log");
    WCHECK(has(log, "vellmark: Rico spawned wearing 2 of 3 items not theirs: dressing (try 1)"));
    WCHECK(has(log, "vellmark: Rico dressed in their look: Ok(())"));
    WCHECK(has(log, "vellmark: look of Kilo recorded: model 0x501d1e55, 3 items"));
    const std::vector<standin::OutfitItem> rico_look(winhost::kRicosLook.begin(), winhost::kRicosLook.end());
    WCHECK(game.clothes(crew[0]) == rico_look || game.clothes(crew[1]) == rico_look);

    // Out again; 1500 ms later they follow him out; then they are sent home.
    game.leave_vehicle(me);
    frames(4 * 63);
    for (const auto& c : crew)
        WCHECK(!game.seat_of(c).has_value());
    WCHECK_EQ(host.queue_action("ostrel_dismiss"), 0);
    frames(3);
    WCHECK(shown(game, "Sent 2 soldier(s) home."));
    for (const auto& c : crew)
        WCHECK(game.task_of(c).kind == standin::TaskKind::Wander);
    WCHECK_EQ(host.unload(), 0);
    // Every model request, blip and outfit the mod took went back.
    for (const auto& [what, count] : game.unreleased())
        WCHECK(what.empty() && count == 0);
}
