// One run of the led job in a fight: 12 crew against 10 placed guards around the site, the
// fight under way, nobody down yet.
#include <benchmark/benchmark.h>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/crew/crew_services.h"

namespace {

using namespace ormel;

// Takes only entities that are peds, since the result of of_object is used untested.
Handle handle_of(const standin::EntityRef& e) { return script_handle(Ped::of_object(e.object)->entity()).value(); }

void LedFightTick(benchmark::State& bench) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    world.know_group(game_build::kPlayerGroup);
    standin::EntityRef player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
    world.set_player(&player);
    ModCell context(std::string("ormel-vellmark"));
    SharedModState state = SharedModState::create();
    u64 now = 10'000'000;
    {
        // This borrow ends with the block, so it is released before run_led_job is handed the same
        // cell.
        auto s = state.cell().borrow();
        ActiveOp op;
        op.start_min = 40;
        op.end_min = 900;
        op.kind = 1;
        LedJob job;
        for (u32 i = 0; i < 12; ++i) {
            Soldier soldier;
            soldier.name = format("Soldier {}", i);
            soldier.id = s->next_id++;
            s->soldiers.push_back(soldier);
            // The op and the job list the same soldier ids in the same order; the job adds each
            // one's ped handle.
            op.crew.push_back(soldier.id);
            standin::EntityRef p = world.spawn(standin::Kind::Ped, {{96.0f + i, 195, 10}});
            job.crew.push_back({soldier.id, handle_of(p)});
        }
        for (u32 i = 0; i < 10; ++i) {
            // Guards stand 3 apart from x = 130 to 157, on both sides of the site at x = 140.
            standin::EntityRef g = world.spawn(standin::Kind::Ped, {{130.0f + 3 * i, 220, 10}});
            job.enemies.push_back(handle_of(g));
        }
        s->active_ops.push_back(op);
        // The start minute and first crew id together tie the job to its op, so both must equal
        // the values in the op stored above.
        job.op_start_min = 40;
        job.op_first_crew_id = op.crew.front();
        // Reset to now after each run, so every run sees a set-up 1000 ms old: the first has
        // 10,000,000 against 10,001,000.
        job.setup_ms = now;
        job.site = {140, 220, 10};
        job.engaged = true;
        s->led_job = job;
    }
    for (auto _ : bench) {
        now += 1000;
        run_led_job(CallCtx{context, now}, state.cell(), now);
        // Keeps recorded calls from piling up over the runs; the timer is not paused, so this
        // counts in the result.
        world.clear_calls();
        // The fight never drags on past its ten minutes here.
        if (auto s = state.cell().borrow(); s->led_job)
            s->led_job->setup_ms = now;
    }
    // Once the job is gone, later runs would time a tick without a fight, so the result is
    // reported as an error.
    if (!state.cell().borrow()->led_job)
        bench.SkipWithError("the fight ended");
}
BENCHMARK(LedFightTick);
// For instruction counts under callgrind (--toggle-collect='*run_led_job*').
BENCHMARK(LedFightTick)->Iterations(2000);

} // namespace
