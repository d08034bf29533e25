// A frame of the real mod with a crew request's yes and no prompts up and nothing
// pressed: the framework's prompt frame (the live rows looked up, their game controls held
// back, the bar drawn once), the pad shortcuts every 50 ms watching the pad for D-pad right
// and left, the prompt task every 250 ms pushing both prompts again, and the mod's tick.
#include <benchmark/benchmark.h>

#include <string>

#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

constexpr const char* kScript = "mods/ormel_vellmark.quicktest";

struct PromptFrames {
    standin::NativeHost host;
    standin::Game world;
    standin::EntityRef player;
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};

    PromptFrames() {
        host.write_game_file("mods/ormel_vellmark.toml", "[mod]\nquick_test_input = true\n");
        host.write_game_file("mods/ormel-vellmark/store.txt", "# Ormel store 1\nostrel.safe\t50000\n");
        host.fill();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
        world.set_player(&player);
        world.set_pad_record(0, standin::GamePadRecord{}); // a pad at rest
        host.set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        testing_only::set_registration(nullptr); // the mod's own
    }
    ~PromptFrames() {
        testing_only::set_registration(nullptr);
        testing_only::reset_runtime_cells();
    }
    void frame() {
        host.advance_ms(16);
        benchmark::DoNotOptimize(standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook)));
        world.step(16);
    }
    // callgrind counts these calls alone (--toggle-collect='*measured_hook_call*').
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
    bool bar_says_no() const {
        for (auto t = world.screen_texts().rbegin(); t != world.screen_texts().rend(); ++t)
            if (t->kind == standin::ScreenText::Kind::Help || t->kind == standin::ScreenText::Kind::HelpCleared)
                return t->kind == standin::ScreenText::Kind::Help && t->text.find("Say no") != std::string::npos;
        return false;
    }
};

void RequestPromptFrame(benchmark::State& bench) {
    PromptFrames p;
    p.play(100); // start-up, the mod's start and the state loaded
    p.host.write_game_file(kScript, "favour 4\n");
    for (int i = 0; i < 200 && p.host.game_file_exists(kScript); ++i)
        p.play(1);
    p.play(40); // the prompts pushed and the bar drawn
    if (!p.bar_says_no())
        bench.SkipWithError("the request's prompts are not up");
    for (auto _ : bench)
        p.measured_frame();
    if (!p.bar_says_no())
        bench.SkipWithError("the request's prompts went");
}
BENCHMARK(RequestPromptFrame);
// A fixed number of frames for instruction counts under callgrind: 3000 frames of 16 ms are
// 48 s of the request's first minute (192 prompt task runs, 960 shortcut runs, 48 ticks):
//   valgrind --tool=callgrind --toggle-collect='*measured_hook_call*'
//       ormel_bench --benchmark_filter='RequestPromptFrame/iterations:3000'
//   callgrind_annotate --threshold=100 callgrind.out.* | grep -E '/(ormel|ormel-rt|vellmark)/'
BENCHMARK(RequestPromptFrame)->Iterations(3000);

} // namespace
