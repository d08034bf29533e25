// The led job in the real DLL: the test script dispatches a jewelry job to lead, the squad
// rides with the boss, guards wait at the site; once they are down the job is won. A second
// led job is lost when the boss walks away. Nothing the jobs took is left in the game.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/win_host.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

WIN_SCENARIO(led_job_won_then_lost_and_nothing_left) {
    using namespace winhost;
    standin::Game game;
    DemoPlay play{host, game};
    WCHECK(set_up_led_jewelry_job(play));

    // Sent to lead a jewelry job: the squad rides with the boss, the target is red.
    WCHECK(run_test_script(play, "dispatch 1 3 lead 3\n"));
    play.play(40 * 16);
    const std::optional<standin::BlipView> target = blip_with_sprite(game, kLedTargetSprite);
    WCHECK(target.has_value());
    WCHECK(play.logged("vellmark: led job squad: 3 soldier(s) travel with the boss"));

    // At the site: seven guards wait, and the crew goes in.
    boss_turns_up_at(play, target->position.x - 30, target->position.y);
    play.play(3 * 1008);
    WCHECK(has(host.read_game_file("ormel.log"), "enemies (placed guards), 3 crew"));
    const std::vector<standin::EntityRef> guards = standing_guards(game);
    WCHECK_EQ(guards.size(), 7u);
    WCHECK_EQ(blips_with_sprite(game, kEnemySprite), 7u);
    for (const standin::EntityRef& g : guards)
        game.set_health(g, 0, 100);
    play.play(2 * 1008);
    WCHECK(play.logged("vellmark: led Jewelry Heist ended: won, 0 crew lost"));
    WCHECK(has(host.read_game_file("mods\\ormel-vellmark\\store.txt"), "[LEAD] WON Jewelry Heist: score $"));
    WCHECK_EQ(blips_with_sprite(game, kEnemySprite), 0u);
    WCHECK(!blip_with_sprite(game, kLedTargetSprite));
    WCHECK_EQ(game.peds_held_to_orders(), 0u);
    WCHECK_EQ(game.model_requests(), 0u);

    // The second job, sent from where he started: the boss walks 401 m away from it, and
    // it is lost.
    boss_turns_up_at(play, 100, 200);
    play.play(2 * 16);
    WCHECK(run_test_script(play, "dispatch 1 3 lead 2\n"));
    play.play(40 * 16);
    const std::optional<standin::BlipView> second = blip_with_sprite(game, kLedTargetSprite);
    WCHECK(second.has_value());
    boss_turns_up_at(play, second->position.x + 20, second->position.y);
    play.play(3 * 1008);
    WCHECK_EQ(blips_with_sprite(game, kEnemySprite), 7u);
    boss_turns_up_at(play, second->position.x + 401, second->position.y + 10);
    play.play(2 * 1008);
    WCHECK(play.logged("vellmark: led Jewelry Heist ended: you left the fight, 0 crew lost"));
    WCHECK_EQ(blips_with_sprite(game, kEnemySprite), 0u);
    WCHECK_EQ(game.peds_held_to_orders(), 0u);

    WCHECK_EQ(host.unload(), 0);
    WCHECK(game.blips().empty());
    WCHECK_EQ(game.model_requests(), 0u);
    // Only the crew's speech movie stays, stopped, for a later copy of the mod.
    for (const auto& [what, count] : game.unreleased()) {
        std::printf("left in the game: %s x%lld\n", what.c_str(), static_cast<long long>(count));
        WCHECK(what == "loaded movie" || what == "movie scene" || what == "movie view" || what == "store slot");
    }
}

namespace {

// A jewelry job to lead with Rico, Kilo and Dex riding with the boss; when `to_the_site`,
// the boss then turns up by the target and the fight with the seven guards is on. Then the
// host unloads the mod: nothing the job took is left in the game, only the boss stands.
void unload_with_a_led_job(winhost::Host& host, bool to_the_site) {
    using namespace winhost;
    standin::Game game;
    DemoPlay play{host, game};
    WCHECK(set_up_led_jewelry_job(play));
    WCHECK(run_test_script(play, "dispatch 1 3 lead 3\n"));
    play.play(40 * 16);
    const std::optional<standin::BlipView> target = blip_with_sprite(game, kLedTargetSprite);
    WCHECK(target.has_value());
    WCHECK_EQ(game.live(standin::Kind::Ped).size(), 4u);
    if (to_the_site) {
        boss_turns_up_at(play, target->position.x - 30, target->position.y);
        play.play(3 * 1008);
        WCHECK_EQ(standing_guards(game).size(), 7u);
    }

    WCHECK_EQ(host.unload(), 0);
    WCHECK(game.blips().empty());
    WCHECK_EQ(game.model_requests(), 0u);
    WCHECK_EQ(game.peds_held_to_orders(), 0u);
    WCHECK_EQ(game.live(standin::Kind::Ped).size(), 1u);
    for (const auto& [what, count] : game.unreleased()) {
        std::printf("left in the game: %s x%lld\n", what.c_str(), static_cast<long long>(count));
        WCHECK(what == "loaded movie" || what == "movie scene" || what == "movie view" || what == "store slot");
    }
}

} // namespace

WIN_SCENARIO(led_job_unloaded_while_the_squad_rides_leaves_nothing) { unload_with_a_led_job(host, false); }
WIN_SCENARIO(led_job_unloaded_in_the_fight_leaves_nothing) { unload_with_a_led_job(host, true); }
