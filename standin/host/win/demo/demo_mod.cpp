// The mod as a player meets it: the DLL maps, its actions are listed, the player spawns
// and the mod starts, its one-second tick follows the game clock, the menu key opens
// the crew menu, and the host unloads it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ormel-rt/game_build/input.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/play_world.h"
#include "standin/host/register_probe.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/menu_play.h"

namespace winhost {

namespace {


void show_new_log(DemoPlay& play, std::string_view only_starting = {}) {
    for (const std::string& m : play.new_log())
        if (m.starts_with(only_starting))
            demo_say("  log: " + m);
}

std::string clock_text(std::pair<std::uint32_t, std::uint32_t> hm) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", hm.first, hm.second);
    return text;
}

} // namespace

void demo_map_dll(DemoPlay& play) {
    Host& host = play.host;
    demo_say("mapping mods\\ormel_vellmark.dll (sections, relocations; no imports, no entry point)");
    // The player's settings file beside the DLL, which the host hands to the framework:
    // the menu on F7.
    host.write_game_file("mods/ormel_vellmark.toml", "[keys]\nmenu = \"F7\"\n");
    if (!host.load())
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    std::printf("demo: mapped at %p, %zu bytes; ORMEL_LINK magic %.8s version %u, filled %u\n",
                static_cast<void*>(host.dll().base), host.dll().size, host.link()->magic, host.link()->version,
                host.link()->filled);
    standin::GameImports::install();
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
    standin::link_game_image(*host.link());

    demo_say("the game calls its cheat-input handler; the detour runs the framework first, which starts up");
    const std::uint64_t handler = host.link()->hook_continuation;
    host.link()->hook_continuation = reinterpret_cast<std::uint64_t>(&standin_probe_handler);
    ProbeRegs in{40, 2, 0, 0, 0, 0, 0, 0};
    std::uint64_t r = standin_probe_call(&in, host.dll().find_export("ormel_input_hook"));
    std::printf("demo: the game's handler ran with (%llu, %llu) and answered %llu\n",
                static_cast<unsigned long long>(standin_probe_seen.rcx),
                static_cast<unsigned long long>(standin_probe_seen.rdx), static_cast<unsigned long long>(r));
    DEMO_CHECK(r == 42);
    host.link()->hook_continuation = handler;
    demo_say("the start-up log lists the mod's actions with their keys:");
    show_new_log(play, "action `");
    DEMO_CHECK(play.logged("action `menu` on F7"));
    DEMO_CHECK(play.logged("action `ostrel_scan` on O"));
    DEMO_CHECK(play.logged("action `ostrel_stop` on Space"));
}

void demo_mod_start(DemoPlay& play) {
    demo_say("the player appears in the game: the mod starts on the next frame");
    play.player = play.game.spawn(standin::Kind::Ped, {{120, -340, 21}});
    play.game.set_player(&play.player);
    play.play(100);
    (void)play.new_log(); // the mod's own lines are echoed as they come
    DEMO_CHECK(play.logged("vellmark v0.5.8 started"));
}

void demo_mod_tick(DemoPlay& play) {
    play.game.set_clock(21, 58);
    demo_say("eight seconds of play: the mod's tick runs once a second, its job clock on the game clock; the menu "
             "hint comes after six");
    for (int second = 0; second < 8; ++second) {
        play.play(1000);
        play.show_new_screen_texts();
        if (second % 2 == 1)
            demo_say("  the game clock: " + clock_text(play.game.clock()));
    }
    DEMO_CHECK(play.game.clock() == std::make_pair(22u, 2u));
    // Six seconds after the start the mod tells how its menu opens, once.
    const std::vector<standin::ScreenText>& texts = play.game.screen_texts();
    DEMO_CHECK(std::count(texts.begin(), texts.end(),
                          standin::ScreenText{standin::ScreenText::Kind::Notification,
                                              "Vellmark: press F7 to open the Crew menu.", 0, 0}) == 1);
}

void demo_menu_key(DemoPlay& play) {
    demo_say("the player presses F7: the framework opens the mod's crew menu on its Root page");
    play.press_key(kMenuKey);
    play.play(200);
    // The panel as the menu scene drew it is what the player sees (the framework's menu lines
    // stay in the log).
    const std::string root = play.game.menu_panel_text();
    say_menu_panel(root);
    DEMO_CHECK(root.starts_with("== Rep 0 | Crew 0/6 ==\n"));
    demo_say("Escape closes it");
    play.press_key(kVkEscape);
    play.play(200);
    DEMO_CHECK(play.logged("menu: closed") && play.game.menu_panel_text().empty());
}

void demo_mod_unload(DemoPlay& play) {
    demo_say("the host unloads the mod: it takes back what it put into the world and saves");
    int first = play.host.unload();
    std::printf("demo: ormel_unload() = %d\n", first);
    DEMO_CHECK(first == 0);
    DEMO_CHECK(play.logged("vellmark v0.5.8 unloaded cleanly"));
    // The first tick only notes the game clock; the later ones count its minutes.
    const std::string minutes = standin::store_value(play.host.read_game_file(standin::kStoreFile),
                                                     "ostrel.game_minutes");
    demo_say("the job clock it saved: " + minutes + " game minute(s)");
    DEMO_CHECK(minutes == "3" || minutes == "4");
    int second = play.host.unload();
    std::printf("demo: ormel_unload() again = %d (nothing left to unload)\n", second);
    DEMO_CHECK(second == 1);
}

} // namespace winhost
