// The demo's backup step, as the player sees it: two soldiers of the roster come to the
// boss on the backup key, form up behind him, get into his car with him, get out after
// him and go home when he dismisses them; Rico, spawned in the model's own clothes, is
// dressed back in the look he joined in.
#include "standin/host/win/demo/demo_backup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"

namespace demo {

void backup_walks_with_the_boss(winhost::Host& host) {
    winhost::demo_say("backup: Rico and Kilo are in the roster; the boss presses the backup key (I)");
    standin::Game game;
    winhost::DemoPlay play{host, game};
    if (!winhost::set_up_backup_roster(play))
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    const standin::EntityRef boss = play.player;
    auto frames = [&](int n) { play.play(static_cast<std::uint64_t>(n) * 16); };
    std::printf("demo: ormel_queue_action(\"ostrel_backup\") = %d\n", host.queue_action("ostrel_backup"));
    frames(60);
    play.show_new_screen_texts();
    std::vector<standin::EntityRef> crew;
    for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
        if (e.id != boss.id)
            crew.push_back(e);
    if (crew.size() != 2)
        return winhost::check_failed(__FILE__, __LINE__, "two soldiers did not come");
    for (const standin::EntityRef& c : crew) {
        const standin::Vec at = game.position(c);
        std::printf("demo:   a soldier stands at (%.1f, %.1f), in the boss's group: %s\n", at.x, at.y,
                    game.group_of(c) == winhost::kPlayerGroup ? "yes" : "no");
    }

    frames(2 * 63); // two mod ticks: they form up behind him and wait while he stands
    const std::vector<standin::OutfitItem> ricos_look(winhost::kRicosLook.begin(), winhost::kRicosLook.end());
    bool dressed = false;
    for (const standin::EntityRef& c : crew) {
        const standin::Vec at = game.position(c);
        const standin::Vec b = game.position(boss);
        const bool in_look = game.clothes(c) == ricos_look;
        dressed = dressed || in_look;
        std::printf("demo:   a soldier waits %.1f m behind the boss%s\n", b.y - at.y,
                    in_look ? ", dressed back in the clothes Rico joined in" : "");
    }
    if (!dressed)
        return winhost::check_failed(__FILE__, __LINE__, "Rico was not dressed back in his look");

    winhost::demo_say("backup: the boss gets into a car; the soldiers take the seats behind him");
    standin::EntityRef car = game.spawn(standin::Kind::Vehicle,
                                        {{game.position(boss).x + 3, game.position(boss).y, 10}});
    frames(4);
    game.put_in_seat(boss, car, -1);
    frames(5 * 63);
    for (const standin::EntityRef& c : crew) {
        if (!game.seat_of(c))
            return winhost::check_failed(__FILE__, __LINE__, "a soldier did not get in");
        std::printf("demo:   a soldier sits in passenger seat %d\n", *game.seat_of(c));
    }

    winhost::demo_say("backup: the boss gets out; 1.5 s later they get out too; then he sends them home (U)");
    game.leave_vehicle(boss);
    frames(4 * 63);
    for (const standin::EntityRef& c : crew)
        if (game.seat_of(c))
            return winhost::check_failed(__FILE__, __LINE__, "a soldier stayed in the car");
    std::printf("demo: ormel_queue_action(\"ostrel_dismiss\") = %d\n", host.queue_action("ostrel_dismiss"));
    frames(3);
    play.show_new_screen_texts();
    for (const standin::EntityRef& c : crew)
        if (game.task_of(c).kind != standin::TaskKind::Wander)
            return winhost::check_failed(__FILE__, __LINE__, "a soldier did not go home");
    winhost::demo_say("backup: both wander off; the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
}

} // namespace demo
