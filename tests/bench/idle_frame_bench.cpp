// One idle frame of the framework: running with the mod registered (its closed menu,
// its phone app put away, its actions, prompt actions and timed tasks), no key pressed, no prompt shown, no
// job running, no image listed and no scene to release; and the same frame with no
// mod registered, to compare. This is the cost the library adds to every call of the
// game's cheat-input handler.
#include <benchmark/benchmark.h>

#include "ormel-rt/surface/cells.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"
#include "standin/system_modules/windows_modules.h"

#include <unistd.h>

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

enum class Focus { Background, Focused, FocusedEveryCode };

void idle_frames(benchmark::State& bench, Registration registration, Focus focus = Focus::Background,
                 u64 frame_us = 16) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    // With the game window in front the snapshot asks the stand-in user32 for its keys.
    std::unique_ptr<standin::WindowsModules> windows;
    int game_window = 0;
    if (focus != Focus::Background) {
        windows = std::make_unique<standin::WindowsModules>();
        windows->set_window_owner(&game_window, 7, u32(getpid()));
        windows->set_foreground_window(&game_window);
    }
    testing_only::set_full_key_snapshot(focus == Focus::FocusedEveryCode);
    standin::EntityRef player = world.spawn(standin::Kind::Ped);
    world.set_player(&player);
    host.set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    testing_only::set_registration(registration);
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    standin_probe_call(&regs, hook); // start-up
    standin_probe_call(&regs, hook); // start hook
    for (auto _ : bench) {
        host.advance_us(frame_us);
        benchmark::DoNotOptimize(standin_probe_call(&regs, hook));
    }
    testing_only::set_registration(nullptr);
    testing_only::set_full_key_snapshot(false);
    testing_only::reset_runtime_cells();
    // The phone's mapping goes with the stand-in modules.
    testing_only::reset_surface_cells();
    windows.reset();
    testing_only::reset_win32_cells();
}
// The mod's own registration.
void IdleFrame(benchmark::State& bench) { idle_frames(bench, nullptr); }
void IdleFrameNoMod(benchmark::State& bench) {
    idle_frames(bench, [](Registrar&) {});
}
// In a focused game window: the keys the readers look at, and every code as before the
// interest set.
void IdleFrameFocused(benchmark::State& bench) { idle_frames(bench, nullptr, Focus::Focused); }
void IdleFrameFocusedEveryCode(benchmark::State& bench) { idle_frames(bench, nullptr, Focus::FocusedEveryCode); }
// Frames of 16 ms, as at 60 frames a second: the mod's timed tasks come due as often as in
// play (the pad shortcuts every third frame, the prompts every sixteenth, the tick every 63rd).
void IdleFrameAt60Hz(benchmark::State& bench) { idle_frames(bench, nullptr, Focus::Background, 16000); }
BENCHMARK(IdleFrame);
BENCHMARK(IdleFrameNoMod);
BENCHMARK(IdleFrameAt60Hz);
BENCHMARK(IdleFrameFocused);
BENCHMARK(IdleFrameFocusedEveryCode);
// A fixed number of frames, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect=ormel_input_hook_entry
//       ormel_bench --benchmark_filter=IdleFrame/iterations:20000
BENCHMARK(IdleFrame)->Iterations(20000);
BENCHMARK(IdleFrameNoMod)->Iterations(20000);
BENCHMARK(IdleFrameAt60Hz)->Iterations(20000);
BENCHMARK(IdleFrameFocused)->Iterations(20000);
BENCHMARK(IdleFrameFocusedEveryCode)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
