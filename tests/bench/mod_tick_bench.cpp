// One run of the mod's once-a-second tick with an empty crew: no job, no vehicle, no
// follower, the boss standing in the stand-in world.
#include <benchmark/benchmark.h>

#include "ormel/context.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/tick/mod_tick.h"

namespace {

using namespace ormel;

void ModTickEmptyCrew(benchmark::State& bench) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    standin::EntityRef player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
    world.set_player(&player);
    ModCell context(std::string("ormel-vellmark"));
    SharedModState state = SharedModState::create();
    ModTickTask task{1000, state, 0};
    u64 now = 10'000'000;
    for (auto _ : bench) {
        now += 1000;
        benchmark::DoNotOptimize(task(CallCtx{context, now}, now));
    }
}
BENCHMARK(ModTickEmptyCrew);
// For instruction counts under callgrind (--toggle-collect='*ModTickTask*').
BENCHMARK(ModTickEmptyCrew)->Iterations(2000);

} // namespace
