// The demo's led job step, as the player sees it: he sends three soldiers on a jewelry job
// he leads himself; they ride with him to the red blip, where seven guards wait; his crew
// goes in, the guards go down, and the job is won and paid.
#include "standin/host/win/demo_led_job.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/game_imports.h"

namespace demo {

namespace {

// The same number as the 501d1e55 field of the soldiers in the store below.
constexpr std::uint64_t kSoldierModel = 0x00000000501D1E55;
constexpr std::uint32_t kPlayerGroup = 0x6F0783F5;
// Guards are told from the boss and his crew by this group alone.
constexpr std::uint32_t kCriminalGroup = 0xB94FC338;
constexpr std::uint32_t kTargetSprite = 0x1857A152;
constexpr std::uint32_t kEnemySprite = 0x318C617C;
// The models added to the game before the DLL is loaded, next to the soldiers' own.
constexpr std::uint64_t kGuardModels[] = {0x0F020235CF8C75C3, 0x15F5FCD02A72293B, 0x38F72C4759165F35,
                                          0xA818DEF90575E389};

// Flushed line by line, so the narration is already out if the process dies in a later step.
void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

// Prints from `seen` on and leaves it at the end of the list, so each text is printed once as long
// as the caller passes the same counter every time.
void show_new_texts(const standin::Game& game, std::size_t& seen) {
    const auto& texts = game.screen_texts();
    for (; seen < texts.size(); ++seen)
        std::printf("demo:   on screen: \"%s\"\n", texts[seen].text.c_str());
}

std::size_t count_blips(const standin::Game& game, std::uint32_t sprite) {
    std::size_t n = 0;
    for (const standin::BlipView& b : game.blips())
        n += b.sprite == sprite;
    return n;
}

} // namespace

void led_job_to_a_win(winhost::Host& host) {
    host.release();
    say("led job: the boss sends Rico, Kilo and Dex on a jewelry job he leads himself");
    // The crew menu's dispatch goes through the developer test script here.
    const std::string settings = "[mod]\nquick_test_input = true\n";
    // Put back after the unload at the end of the step, so the test script setting does not carry
    // over into what the host runs next.
    const std::string settings_before = host.options().embedded_settings;
    // The same text goes to the settings file and to the host's embedded settings, so the two
    // agree.
    host.write_game_file("mods\\ormel_vellmark.toml", settings);
    host.options().embedded_settings = settings;
    // A script file left by an earlier run would be there before the dispatch is written. When
    // there is none the call merely fails, and its result is not needed.
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.quicktest").c_str());
    // Ids 1 to 3 are taken, so next_id is 4. Each record ends in "0|0|0|".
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
    standin::EntityRef boss = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&boss);
    if (!host.load())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    // One frame moves the host's clock and the game by the same 16 ms and then makes the input
    // call; the frame counts below are worked out from that.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.advance_ms(16);
            game.step(16);
            host.game_input(1, 2, 3, 4);
        }
    };
    std::size_t seen = 0;
    // A few frames run before the script file appears, so the dispatch meets a mod that is already
    // ticking.
    frames(5);
    // The dispatch, as the crew menu sends it: Jewelry Heist, Starfish Island Estates, lead it.
    host.write_game_file("mods\\ormel_vellmark.quicktest", "dispatch 1 3 lead 3\n");
    // 100 frames are 1.6 seconds, the time allowed for the script to be taken, the blip to appear
    // and the squad to spawn.
    frames(100);
    show_new_texts(game, seen);
    std::optional<standin::BlipView> target;
    for (const standin::BlipView& b : game.blips())
        if (b.sprite == kTargetSprite)
            target = b;
    if (!target)
        return winhost::check_failed(__FILE__, __LINE__, "the job has no red target blip");
    // Every live ped except the boss. This holds only while no guards are on the map, so it is
    // counted before he is moved to the target: 4 peds less 1 gives 3.
    std::size_t riding = game.live(standin::Kind::Ped).size() - 1;
    std::printf("demo:   the red blip is at (%.0f, %.0f); %zu soldiers ride with the boss\n", target->position.x,
                target->position.y, riding);
    if (riding != 3)
        return winhost::check_failed(__FILE__, __LINE__, "the squad did not come");

    say("led job: the boss arrives 30 m from the target; guards take their places, the crew goes in");
    // The boss is moved by removing his ped and spawning another. The game was given the address
    // of `boss`, so the new ped goes into the same variable and is set as the player again.
    game.remove(boss);
    boss = game.spawn(standin::Kind::Ped, {{target->position.x - 30, target->position.y, 10}});
    game.set_player(&boss);
    // 189 frames of 16 ms, about three seconds.
    frames(3 * 63);
    show_new_texts(game, seen);
    // The guards are gathered into a list of their own before any is hurt, so the loop that takes
    // them down does not depend on the game's live list as it changes.
    std::vector<standin::EntityRef> guards;
    for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
        if (game.group_of(e) == kCriminalGroup)
            guards.push_back(e);
    std::printf("demo:   %zu guards on the map in red; the crew runs at them\n", count_blips(game, kEnemySprite));
    // Peds and blips are counted apart: seven guards without their red blips fail as surely as too
    // few guards.
    if (guards.size() != 7 || count_blips(game, kEnemySprite) != 7)
        return winhost::check_failed(__FILE__, __LINE__, "the guards were not placed");

    say("led job: the guards go down one by one");
    // 20 frames, or 320 ms, pass after each guard, so the mod sees the deaths one at a time and
    // not all in one tick.
    for (const standin::EntityRef& g : guards) {
        game.set_health(g, 0, 100);
        frames(20);
    }
    // Two more seconds for the win to be settled and saved; the store is read while the mod is
    // still loaded, so nothing written by the unload can help.
    frames(2 * 63);
    show_new_texts(game, seen);
    const std::string store = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    const std::size_t won = store.find("[LEAD] WON Jewelry Heist: score ");
    if (won == std::string::npos)
        return winhost::check_failed(__FILE__, __LINE__, "the job was not won");
    // The log entry is cut at the first '|' or line break after its start; with neither, it runs
    // to the end of the store.
    std::printf("demo:   Ops Log: %s\n", store.substr(won, store.find_first_of("|\n", won) - won).c_str());
    // A won job must also leave no enemy blip and no ped still held to orders.
    if (count_blips(game, kEnemySprite) != 0 || game.peds_held_to_orders() != 0)
        return winhost::check_failed(__FILE__, __LINE__, "the site was not cleared");
    say("led job: the site is cleared, the crew wanders off; the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
    // The settings are put back and their file removed only after the mod is unloaded.
    host.options().embedded_settings = settings_before;
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.toml").c_str());
}

} // namespace demo
