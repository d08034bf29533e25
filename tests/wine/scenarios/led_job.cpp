// The led job in the real DLL: the test script dispatches a jewelry job to lead, the squad
// rides with the boss, guards wait at the site; once they are down the job is won. A second
// led job is lost when the boss walks away. Nothing the jobs took is left in the game.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

constexpr std::uint64_t kSoldierModel = 0x00000000501D1E55;
constexpr std::uint32_t kPlayerGroup = 0x6F0783F5;
constexpr std::uint32_t kCriminalGroup = 0xB94FC338;
constexpr std::uint32_t kTargetSprite = 0x1857A152;
constexpr std::uint32_t kEnemySprite = 0x318C617C;
constexpr std::uint64_t kGuardModels[] = {0x0F020235CF8C75C3, 0x15F5FCD02A72293B, 0x38F72C4759165F35,
                                          0xA818DEF90575E389};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct LedPlay {
    winhost::Host& host;
    standin::Game& game;
    standin::EntityRef me;

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            host.advance_ms(16);
            game.step(16);
            host.game_input(1, 2, 3, 4);
        }
    }
    // A line of the developer test script, run by the next mod tick.
    bool script(const std::string& line) {
        host.write_game_file("mods\\ormel_vellmark.quicktest", line + "\n");
        for (int i = 0; i < 130 && host.game_file_exists("mods\\ormel_vellmark.quicktest"); ++i)
            frames(1);
        return !host.game_file_exists("mods\\ormel_vellmark.quicktest");
    }
    std::optional<standin::BlipView> blip(std::uint32_t sprite) {
        for (const standin::BlipView& b : game.blips())
            if (b.sprite == sprite)
                return b;
        return std::nullopt;
    }
    std::size_t blips(std::uint32_t sprite) {
        std::size_t n = 0;
        for (const standin::BlipView& b : game.blips())
            n += b.sprite == sprite;
        return n;
    }
    std::vector<standin::EntityRef> guards() {
        std::vector<standin::EntityRef> out;
        for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
            if (game.group_of(e) == kCriminalGroup && game.health(e) > 0)
                out.push_back(e);
        return out;
    }
};

} // namespace

WIN_SCENARIO(led_job_won_then_lost_and_nothing_left) {
    const std::string settings = "[mod]\nquick_test_input = true\n";
    host.write_game_file("mods\\ormel_vellmark.toml", settings);
    host.options().embedded_settings = settings;
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.quicktest").c_str());
    host.write_game_file("mods\\ormel-vellmark\\store.txt",
                         "# Ormel store 1\n"
                         "ostrel.next_id\t4\n"
                         "ostrel.soldiers\t1|Rico|0|5|5|5|15|501d1e55|0|0|0|;2|Kilo|0|9|5|5|15|501d1e55|0|0|0|;"
                         "3|Dex|0|6|5|5|15|501d1e55|0|0|0|\n");
    standin::Game game;
    game.add_model({kSoldierModel, standin::ModelKind::Ped, 3});
    for (std::uint64_t m : kGuardModels)
        game.add_model({m, standin::ModelKind::Ped, 3});
    game.know_group(kPlayerGroup);
    game.know_group(kCriminalGroup);
    auto me = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&me);
    WCHECK(host.load());
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    LedPlay play{host, game, me};
    play.frames(5);

    // Sent to lead a jewelry job: the squad rides with the boss, the target is red.
    WCHECK(play.script("dispatch 1 3 lead 3"));
    play.frames(40);
    const std::optional<standin::BlipView> target = play.blip(kTargetSprite);
    WCHECK(target.has_value());
    WCHECK(has(host.read_game_file("ormel.log"), "vellmark: led job squad: 3 soldier(s) travel with the boss"));

    // At the site: seven guards wait, and the crew goes in.
    standin::EntityRef* boss = &play.me;
    game.remove(*boss); // the boss steps out next to the target
    play.me = game.spawn(standin::Kind::Ped, {{target->position.x - 30, target->position.y, 10}});
    game.set_player(&play.me);
    play.frames(3 * 63);
    std::string log = host.read_game_file("ormel.log");
    WCHECK(has(log, "enemies (placed guards), 3 crew"));
    std::vector<standin::EntityRef> guards = play.guards();
    WCHECK_EQ(guards.size(), 7u);
    WCHECK_EQ(play.blips(kEnemySprite), 7u);
    for (const standin::EntityRef& g : guards)
        game.set_health(g, 0, 100);
    play.frames(2 * 63);
    log = host.read_game_file("ormel.log");
    WCHECK(has(log, "vellmark: led Jewelry Heist ended: won, 0 crew lost"));
    WCHECK(has(host.read_game_file("mods\\ormel-vellmark\\store.txt"), "[LEAD] WON Jewelry Heist: score $"));
    WCHECK_EQ(play.blips(kEnemySprite), 0u);
    WCHECK(!play.blip(kTargetSprite));
    WCHECK_EQ(game.peds_held_to_orders(), 0u);
    WCHECK_EQ(game.model_requests(), 0u);

    // The second job, sent from where he started: the boss walks 401 m away from it, and
    // it is lost.
    game.remove(play.me);
    play.me = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&play.me);
    play.frames(2);
    WCHECK(play.script("dispatch 1 3 lead 2"));
    play.frames(40);
    const std::optional<standin::BlipView> second = play.blip(kTargetSprite);
    WCHECK(second.has_value());
    game.remove(play.me);
    play.me = game.spawn(standin::Kind::Ped, {{second->position.x + 20, second->position.y, 10}});
    game.set_player(&play.me);
    play.frames(3 * 63);
    WCHECK_EQ(play.blips(kEnemySprite), 7u);
    game.remove(play.me);
    play.me = game.spawn(standin::Kind::Ped, {{second->position.x + 401, second->position.y + 10, 10}});
    game.set_player(&play.me);
    play.frames(2 * 63);
    log = host.read_game_file("ormel.log");
    WCHECK(has(log, "vellmark: led Jewelry Heist ended: you left the fight, 0 crew lost"));
    WCHECK_EQ(play.blips(kEnemySprite), 0u);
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
