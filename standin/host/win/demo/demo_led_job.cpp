// The demo's led job step, as the player sees it: he sends three soldiers on a jewelry job
// he leads himself; they ride with him to the red blip, where seven guards wait; his crew
// goes in, the guards go down, and the job is won and paid.
#include "standin/host/win/demo/demo_led_job.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"

namespace demo {

void led_job_to_a_win(winhost::Host& host) {
    using namespace winhost;
    host.release();
    winhost::demo_say("led job: the boss sends Rico, Kilo and Dex on a jewelry job he leads himself");
    const std::string settings_before = host.options().embedded_settings;
    standin::Game game;
    DemoPlay play{host, game};
    if (!set_up_led_jewelry_job(play))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    play.camera_follows = true; // the crew's lines on site are heard where the boss is
    // The dispatch, as the crew menu sends it: Jewelry Heist, Starfish Island Estates, lead it.
    if (!run_test_script(play, "dispatch 1 3 lead 3\n"))
        return check_failed(__FILE__, __LINE__, "the test script did not run");
    play.play(100 * 16);
    play.show_new_screen_texts();
    const std::optional<standin::BlipView> target = blip_with_sprite(game, kLedTargetSprite);
    if (!target)
        return check_failed(__FILE__, __LINE__, "the job has no red target blip");
    std::size_t riding = game.live(standin::Kind::Ped).size() - 1;
    std::printf("demo:   the red blip is at (%.0f, %.0f); %zu soldiers ride with the boss\n", target->position.x,
                target->position.y, riding);
    if (riding != 3)
        return check_failed(__FILE__, __LINE__, "the squad did not come");

    winhost::demo_say("led job: the boss arrives 30 m from the target; guards take their places, the crew goes in");
    boss_turns_up_at(play, target->position.x - 30, target->position.y);
    play.play(3 * 1008);
    play.show_new_screen_texts();
    const std::vector<standin::EntityRef> guards = standing_guards(game);
    std::printf("demo:   %zu guards on the map in red; the crew runs at them\n", blips_with_sprite(game, kEnemySprite));
    if (guards.size() != 7 || blips_with_sprite(game, kEnemySprite) != 7)
        return check_failed(__FILE__, __LINE__, "the guards were not placed");

    winhost::demo_say("led job: the guards go down one by one");
    for (const standin::EntityRef& g : guards) {
        game.set_health(g, 0, 100);
        play.play(20 * 16);
    }
    play.play(2 * 1008);
    play.show_new_screen_texts();
    const std::string store = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    const std::size_t won = store.find("[LEAD] WON Jewelry Heist: score ");
    if (won == std::string::npos)
        return check_failed(__FILE__, __LINE__, "the job was not won");
    std::printf("demo:   Ops Log: %s\n", store.substr(won, store.find_first_of("|\n", won) - won).c_str());
    if (blips_with_sprite(game, kEnemySprite) != 0 || game.peds_held_to_orders() != 0)
        return check_failed(__FILE__, __LINE__, "the site was not cleared");
    winhost::demo_say("led job: the site is cleared, the crew wanders off; the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
    host.options().embedded_settings = settings_before;
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.toml").c_str());
}

} // namespace demo
