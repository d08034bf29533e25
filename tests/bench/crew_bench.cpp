// The crew's two heaviest game calls: a recruit scan of 64 peds standing near the boss,
// and the mod tick's step that resolves one finished job of 10 members (rolled, paid into
// the wallet and the Safe, logged and saved).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormel/context.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/tick/tick_steps.h"

namespace {

using namespace ormel;

constexpr std::uint32_t kCashItem = 0x7C407083;

struct CrewWorld {
    standin::NativeHost host;
    standin::Game world;
    standin::EntityRef player;
    ModCell context{std::string("ormel-vellmark")};
    SharedModState state = SharedModState::create();

    explicit CrewWorld(standin::GameOptions options) : world(std::move(options)) {
        host.fill();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host.write_game_file("mods/.keep", "");
        player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
        world.set_player(&player);
        world.add_item(kCashItem, 0x11111111);
    }
};

void RecruitScan64Peds(benchmark::State& bench) {
    standin::GameOptions options;
    options.ped_capacity = 80;
    options.model_info_capacity = 16;
    CrewWorld w(options);
    for (u64 m = 0; m < 8; ++m)
        w.world.add_model({0x6000 + m, standin::ModelKind::Ped, 2, true});
    for (int i = 0; i < 64; ++i) {
        // Rings within 11 m of the boss, every model in turn.
        const float r = 1.0f + static_cast<float>(i % 10);
        const float a = static_cast<float>(i) * 0.7f;
        standin::EntityRef e = w.world.spawn(standin::Kind::Ped, {{100 + r * std::cos(a), 200 + r * std::sin(a), 10}});
        w.world.set_model(e, 0x6000 + static_cast<u64>(i % 8));
    }
    u64 now = 10'000'000;
    for (auto _ : bench) {
        now += 1000;
        // The menu's scan: it never recruits, so every run sees the same 64 peds.
        benchmark::DoNotOptimize(scan_for_recruits(CallCtx{w.context, now}, w.state.cell(), false));
    }
    // A scan that found nobody would measure nothing.
    if (w.state.cell().borrow_shared()->prospects.size() != kProspectsMax)
        bench.SkipWithError("the scan did not fill the prospects");
}
BENCHMARK(RecruitScan64Peds);
// For instruction counts under callgrind (--toggle-collect='*scan_for_recruits*').
BENCHMARK(RecruitScan64Peds)->Iterations(200);

void FinishedJobOf10Members(benchmark::State& bench) {
    CrewWorld w({});
    ModStateCell& cell = w.state.cell();
    std::vector<Soldier> roster;
    for (u32 id = 1; id <= 10; ++id) {
        Soldier x;
        x.id = id;
        x.name = "Rico-" + std::to_string(10 + id);
        x.cmb = x.stl = x.drv = 9;
        x.cut = 5;
        roster.push_back(x);
    }
    {
        auto s = cell.borrow();
        s->next_id = 11;
        s->game_minutes = 5000;
    }
    ActiveOp op;
    op.target = "Starfish Island Estates";
    op.kind = 1;
    op.fence = 1;
    op.distance_m = 741;
    op.start_min = 4800;
    op.end_min = 4994;
    for (u32 id = 1; id <= 10; ++id)
        op.crew.push_back(id);
    u64 now = 10'000'000;
    for (auto _ : bench) {
        bench.PauseTiming();
        {
            // The same job again, with its whole crew back on it and the wallet empty.
            auto s = cell.borrow();
            s->soldiers = roster;
            for (Soldier& x : s->soldiers)
                x.status = SoldierStatus::on_mission(op.end_min);
            s->active_ops.assign(1, op);
            s->morale = 70;
        }
        w.world.set_item_count(w.player, kCashItem, 0);
        now += 1000;
        bench.ResumeTiming();
        finished_job_step(CallCtx{w.context, now}, cell);
    }
    // Every run resolved its job.
    if (cell.borrow_shared()->total_ops != bench.iterations())
        bench.SkipWithError("a job was not resolved");
}
BENCHMARK(FinishedJobOf10Members);
// For instruction counts under callgrind (--toggle-collect='*finished_job_step*').
BENCHMARK(FinishedJobOf10Members)->Iterations(200);

} // namespace
