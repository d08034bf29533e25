// The mod's own phone app against a surface host: the library with the real mod in the
// native stand-in host, on the real clock, the game drawing its phone every frame and the
// player picking the app (Tab) whenever the phone shows the stock one while the host is up.
// A surface host started on the game folder's phone_surface.shm plays the page.
//   ormel_phone_play --game DIR [--run-ms N]
// The boss has $1,000,000 in the Safe and the developer test script is on, so a test can
// open a crew request by writing "favour N" to DIR/mods/ormel_vellmark.quicktest. The run
// ends after N ms (120000) or when DIR/phone_play.stop appears. Each event is one line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/surface.h"
#include "ormel/runtime.h"
#include "ormel/entry_points.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"
#include "standin/system_modules/windows_modules.h"

extern "C" {
ORMEL_MSABI ormel::u64 ormel_input_hook();
ORMEL_MSABI ormel::i32 ormel_unload();
}

namespace {

constexpr std::uint8_t kVkTab = 0x09;
constexpr std::uint64_t kBossModel = 0xFBF1DAE41545B75Dull;

void say(const std::string& line) {
    std::printf("phone-play: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string game_dir;
    long run_ms = 120000;
    bool understood = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game" && i + 1 < argc)
            game_dir = argv[++i];
        else if (a == "--run-ms" && i + 1 < argc)
            run_ms = std::strtol(argv[++i], nullptr, 10);
        else
            understood = false;
    }
    if (!understood || game_dir.empty() || run_ms <= 0) {
        std::fprintf(stderr, "usage: ormel_phone_play --game DIR [--run-ms N]\n");
        return 2;
    }
    standin::HostOptions options;
    options.virtual_clock = false;
    options.game_dir = standin::utf8_path(game_dir);
    standin::NativeHost host(std::move(options));
    standin::WindowsModules windows;
    host.write_game_file("mods/ormel_vellmark.toml", "[mod]\nquick_test_input = true\n");
    host.write_game_file("mods/ormel-vellmark/store.txt", "# Ormel store 1\nostrel.safe\t1000000\nostrel.morale\t60\n");
    const std::filesystem::path stop = standin::utf8_path(game_dir) / "phone_play.stop";
    std::filesystem::remove(stop);

    standin::Game world;
    world.add_model({kBossModel, standin::ModelKind::Ped});
    standin::EntityRef boss = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
    world.set_model(boss, kBossModel);
    world.set_player(&boss);
    standin::GameImports::install();
    host.fill();
    standin::link_game_image(ORMEL_LINK);
    host.set_continuation(reinterpret_cast<ormel::u64>(&standin_probe_handler));
    say("started in " + host.game_dir());

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    std::uint64_t next_tab = 0;
    int tab_frames = 0;
    bool was_up = false;
    bool was_chosen = false;
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    for (;;) {
        const Clock::time_point now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        if (elapsed > run_ms || std::filesystem::exists(stop))
            break;
        const std::uint64_t step =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        // The game draws its phone every frame.
        ormel::surface_cells().last_drew_ms = ormel::now_ms();
        ormel::RuntimeState* state = ormel::runtime_cell().state;
        const bool up = ormel::surface_host_up();
        const bool chosen = state != nullptr && state->phone_app_chosen;
        if (up != was_up)
            say(up ? "the surface host is up" : "the surface host is down");
        if (chosen != was_chosen)
            say(chosen ? "the phone shows the app" : "the phone shows the stock interface");
        was_up = up;
        was_chosen = chosen;
        if (tab_frames > 0 && --tab_frames == 0)
            world.set_key(kVkTab, false);
        if (up && !chosen && tab_frames == 0 && static_cast<std::uint64_t>(elapsed) >= next_tab) {
            say("the player presses Tab");
            world.set_key(kVkTab, true);
            tab_frames = 2;
            next_tab = static_cast<std::uint64_t>(elapsed) + 600;
        }
        standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook));
        world.step(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ormel_unload();
    say("stopped");
    return 0;
}
