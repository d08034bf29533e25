// The scripted play session shown by `./dev demo`: the real mod in the real DLL, then a
// sibling mod and a second copy on the mods' bus.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/debug_capture.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/demo/demo_backup.h"
#include "standin/host/win/demo/demo_controls.h"
#include "standin/host/win/demo/demo_led_job.h"
#include "standin/host/win/demo/demo_menu.h"
#include "standin/host/win/demo/demo_high_risk.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/demo/demo_requests.h"
#include "standin/host/win/win_host.h"

namespace winhost {

// The steps of the play session, each in its own file demo_<feature>.cpp, in the order played.
void demo_map_dll(DemoPlay& play);
void demo_mod_start(DemoPlay& play);
void demo_mod_tick(DemoPlay& play);
void demo_menu_key(DemoPlay& play);
void demo_mod_unload(DemoPlay& play);
void demo_crew(Host& host);
void demo_talk(Host& host);

} // namespace winhost

namespace {

// A sibling mod of another build (played by the host) and a copy of this mod mapped
// from another file name share the bus block.
void two_mods_on_one_bus(winhost::Host& host) {
    using winhost::BusPeer;
    winhost::demo_say(
        "two mods on one bus: a sibling mod of another build, then a copy of this mod from another file name");
    standin::Game game; // the copy plays in a game of its own
    standin::GameImports::install();
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
    auto now = [&] { return winhost::host_now_ms(*host.link()); };
    // The block the mod made when it started stays for the mods that come after it.
    std::uint8_t* block = BusPeer::find_block();
    BusPeer sibling(block ? block : BusPeer::create_block());
    sibling.join("ormel-glyphor", "2.0.1", now());
    sibling.publish(4, "pad_host", "2");

    std::wstring copy = host.game_dir() + L"ormel_vellmark_copy.dll";
    CopyFileW(host.options().dll_path.c_str(), copy.c_str(), FALSE);
    winhost::MappedDll dll = winhost::map_dll(copy);
    if (!dll.base)
        return winhost::check_failed(__FILE__, __LINE__, "the copy did not map");
    auto* link = reinterpret_cast<ormel::LinkBlock*>(dll.find_export("ORMEL_LINK"));
    winhost::fill_block(*link, host.options());
    standin::link_game_image(*link);
    link->mod_slot = (2u << 16) | 1;
    auto hook = reinterpret_cast<std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)>(
        dll.find_export("ormel_input_hook"));
    for (int frame = 0; frame < 3; ++frame) {
        host.advance_ms(16);
        sibling.beat(now());
        hook(1, 2, 3, 4);
    }
    for (const BusPeer::Slot& s : sibling.slots())
        std::printf("demo: bus slot %d: %s %s, generation %u, %s\n", s.index, s.name.c_str(), s.version.c_str(),
                    s.generation, BusPeer::alive(s, now()) ? "alive" : "gone");
    for (const BusPeer::Export& e : sibling.exports())
        std::printf("demo: published by slot %d: kind %u %s = %s\n", e.owner - 1, e.kind, e.name.c_str(),
                    e.value.c_str());
    std::printf("demo: the sibling calls the mod: queue \"menu\" = %d, command \"status\" = %d (it exports none)\n",
                sibling.call("ormel-vellmark", 3, "menu", "", now()).code,
                sibling.call("ormel-vellmark", 1, "status", "", now()).code);
    hook(1, 2, 3, 4);
    int unloaded = reinterpret_cast<int (*)()>(dll.find_export("ormel_unload"))();
    std::printf("demo: the copy unloads: ormel_unload() = %d; values left on the bus: %zu (the sibling's)\n", unloaded,
                sibling.exports().size());
}

// What the demo shows of the library's own lines: the start-up banner once, then only the
// mod's lines and fatal reports (the steps tell what is on screen). Every line, of every
// session, goes to debug-output.log in the game folder.
class DemoEcho {
public:
    explicit DemoEcho(winhost::Host& host)
        : host_(host), file_(std::filesystem::path(host.game_dir() + L"debug-output.log"), std::ios::binary) {
        host_.set_debug_sink([this](const std::string& line) { take(line); });
    }
    ~DemoEcho() { host_.set_debug_sink({}); }
    DemoEcho(const DemoEcho&) = delete;
    DemoEcho& operator=(const DemoEcho&) = delete;

private:
    void take(const std::string& line) {
        file_ << line;
        file_.flush();
        if (host_.options().echo_debug)
            return; // every line is echoed already
        const std::string message = standin::log_message(line);
        const bool banner = message.starts_with("Ormel ") && message.find(" running ") != std::string::npos;
        if ((banner && !banner_shown_) || message.starts_with("vellmark") ||
            message.find("FATAL") != std::string::npos) {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
        banner_shown_ = banner_shown_ || banner;
    }

    winhost::Host& host_;
    std::ofstream file_;
    bool banner_shown_ = false;
};

void run_demo(winhost::Host& host) {
    using namespace winhost;
    DemoEcho echo(host);
    {
        standin::Game game;
        DemoPlay play{host, game};
        demo_map_dll(play);
        if (!host.link())
            return;
        demo_mod_start(play);
        demo_mod_tick(play);
        demo_menu_key(play);
        demo_mod_unload(play);
    }
    // Steps that bring their own game and map the DLL afresh.
    host.release();
    demo::backup_walks_with_the_boss(host);
    host.release();
    demo::requests_answered(host);
    demo::controls_on_the_pad(host);
    demo::led_job_to_a_win(host);
    demo_crew(host);
    demo::menu_sends_a_job(host);
    demo_talk(host);
    demo::high_risk_op_resolves(host);
    two_mods_on_one_bus(host);
}

winhost::ScenarioRegistrar demo_registrar("demo", run_demo);

} // namespace
