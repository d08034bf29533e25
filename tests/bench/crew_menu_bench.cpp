// A frame of the real mod with its Crew menu open and nothing pressed: the framework's
// menu frame, the page rebuilt from the state every 500 ms, the mod's tasks and tick.
// Once on the Root page with a small crew, once on the Crew Roster page with a roster
// of 96 (Rep 3000), a third of them jailed and a third out on a job.
#include <benchmark/benchmark.h>

#include <string>

#include "ormel-rt/text/format.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

constexpr u8 kVkF7 = 0x76;
constexpr u8 kVkEnter = 0x0D;
constexpr u8 kVkDown = 0x28;

std::string roster_store(int soldiers, u32 rep) {
    std::string store = format("# Ormel store 1\nostrel.rep\t{}\nostrel.next_id\t{}\nostrel.game_minutes\t480\n"
                               "ostrel.soldiers\t",
                               rep, soldiers + 1);
    for (int i = 0; i < soldiers; ++i) {
        // Available, jailed with a bail, out on a job until minute 600.
        const char* status = i % 3 == 0 ? "0|0" : i % 3 == 1 ? "1|2500" : "2|600";
        store += format("{}{}|Soldier {}|{}|{}|5|6|15|501d1e55|{}|{}|", i ? ";" : "", i + 1, i + 1, i % 7 == 0 ? 1 : 0,
                        3 + i % 8, i % 40, status);
    }
    return store + "\n";
}

struct MenuFrames {
    standin::NativeHost host;
    standin::Game world;
    standin::EntityRef player;
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};

    explicit MenuFrames(const std::string& store) {
        host.write_game_file("mods/ormel_vellmark.toml", "[keys]\nmenu = \"F7\"\n");
        host.write_game_file("mods/ormel-vellmark/store.txt", store);
        host.fill();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
        world.set_player(&player);
        host.set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        testing_only::set_registration(nullptr); // the mod's own
    }
    ~MenuFrames() {
        testing_only::set_registration(nullptr);
        testing_only::reset_runtime_cells();
    }
    void frame() {
        host.advance_ms(16);
        benchmark::DoNotOptimize(standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook)));
        world.step(16);
    }
    // The same frame in the measured loop: callgrind counts the game's call of its
    // cheat-input handler, and with it the framework's frame, of these frames alone
    // (--toggle-collect='*measured_hook_call*'), without the set-up's.
    void measured_frame() {
        host.advance_ms(16);
        measured_hook_call();
        world.step(16);
    }
    [[gnu::noinline]] void measured_hook_call() {
        benchmark::DoNotOptimize(standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook)));
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    void press(u8 vk) {
        world.set_key(vk, true);
        play(3);
        world.set_key(vk, false);
        play(10);
    }
};

void menu_open_frames(benchmark::State& bench, const std::string& store, bool roster_page) {
    MenuFrames m(store);
    m.play(100); // start-up, the mod's start and the state loaded
    m.press(kVkF7);
    m.play(60); // the menu's movie loads and shows Root
    if (roster_page) {
        for (int i = 0; i < 4; ++i)
            m.press(kVkDown);
        m.press(kVkEnter); // Crew
        m.press(kVkDown);
        m.press(kVkEnter); // Roster
        m.play(60);
    }
    const std::string shown = m.world.menu_panel_text();
    const std::string title = roster_page ? "== Crew Roster ==\n" : "== Rep ";
    if (!shown.starts_with(title))
        bench.SkipWithError("the page did not open");
    for (auto _ : bench)
        m.measured_frame();
    if (!m.world.menu_panel_text().starts_with(title))
        bench.SkipWithError("the page closed");
}

void CrewMenuRootFrame(benchmark::State& bench) { menu_open_frames(bench, roster_store(2, 0), false); }
void CrewMenuRoster96Frame(benchmark::State& bench) { menu_open_frames(bench, roster_store(96, 3000), true); }
BENCHMARK(CrewMenuRootFrame);
BENCHMARK(CrewMenuRoster96Frame);
// A fixed number of frames for instruction counts under callgrind (goal: at most 20,000
// library instructions a frame: the functions of ormel/, ormel-rt/ and vellmark/, without
// the stand-in game's answers to their calls):
//   valgrind --tool=callgrind --toggle-collect='*measured_hook_call*'
//       ormel_bench --benchmark_filter='CrewMenuRootFrame/iterations:6200'
//   "Collected" / 6200 is the whole frame with the stand-in's answers; the library's part:
//   callgrind_annotate --threshold=100 callgrind.out.* | grep -E '/(ormel|ormel-rt|vellmark)/'
// 6200 frames of 16 ms are about 99 s of play: 198 rebuilds and 99 mod ticks.
BENCHMARK(CrewMenuRootFrame)->Iterations(6200);
BENCHMARK(CrewMenuRoster96Frame)->Iterations(6200);

} // namespace
