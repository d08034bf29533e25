// One run of the mod's once-a-second tick with a crew in the world: 30 soldiers of whom
// 3 follow the boss, who drives a car, 10 managers (job managers busy with their jobs and
// recruiters waiting), 48 hangouts and 32 learned gang groups.
#include <benchmark/benchmark.h>

#include "ormel-rt/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/entity.h"
#include "ormel/game/entity_writes.h"
#include "standin/game/game.h"
#include "standin/game/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/crew/followers.h"
#include "vellmark/tick/mod_tick.h"

namespace {

using namespace ormel;

void ModTickCrewInTheWorld(benchmark::State& bench) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    world.know_group(game_build::kPlayerGroup);
    standin::EntityRef player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
    world.set_player(&player);
    standin::EntityRef car = world.spawn(standin::Kind::Vehicle, {{100, 200, 10}});
    world.put_in_seat(player, car, -1);
    (void)set_velocity(Vehicle::of_object(car.object)->entity(), {0, 12, 0});
    ModCell context(std::string("ormel-vellmark"));
    SharedModState state = SharedModState::create();
    u64 now = 10'000'000;
    {
        auto s = state.cell().borrow();
        s->rep = 400;
        for (u32 i = 0; i < 30; ++i) {
            Soldier soldier;
            soldier.name = format("Soldier {}", i);
            soldier.id = s->next_id++;
            s->soldiers.push_back(soldier);
        }
        for (u32 i = 0; i < 10; ++i) {
            Manager m;
            m.name = format("Manager {}", i);
            m.id = s->next_id++;
            m.role = i < 5 ? static_cast<u8>(1 + i % 4) : manager_role::kRecruiter;
            m.next_free_min = i < 5 ? 0 : 1'000'000;
            s->managers.push_back(m);
        }
        for (u32 i = 0; i < kHangoutsMax; ++i)
            s->hangouts.push_back({static_cast<float>(i) * 200.0f, -3000.0f});
        for (u32 i = 0; i < kGangGroupsMax; ++i)
            s->gang_groups.push_back(0x10000000 + i);
        for (u32 i = 0; i < 3; ++i) {
            standin::EntityRef p = world.spawn(standin::Kind::Ped, {{104.0f + i, 195, 10}});
            (void)summon_follower(CallCtx{context, now}, *s, *Ped::of_object(p.object), s->soldiers[i].id);
        }
    }
    ModTickTask task{1000, state, 0};
    for (auto _ : bench) {
        now += 1000;
        benchmark::DoNotOptimize(task(CallCtx{context, now}, now));
    }
}
BENCHMARK(ModTickCrewInTheWorld);
// For instruction counts under callgrind (--toggle-collect='*ModTickTask*').
BENCHMARK(ModTickCrewInTheWorld)->Iterations(2000);

} // namespace
