// One run of the mod's once-a-second tick with a crew in the world: 30 soldiers of whom
// 3 follow the boss, who drives a car, wearing their looks, 10 managers (job managers busy
// with their jobs and recruiters waiting), 48 hangouts and 32 learned gang groups, with 8
// gang members of those groups and 4 civilians around the boss at a noted hangout (the
// scan finds them every fifth tick).
#include <benchmark/benchmark.h>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/entity_writes.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/followers/followers.h"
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
    constexpr u64 kGangModel = 0x724ABB11BF7F968F;
    world.add_model({kGangModel, standin::ModelKind::Ped, 2, true});
    for (u32 i = 0; i < 12; ++i) {
        standin::EntityRef g = world.spawn(standin::Kind::Ped, {{120.0f + 3.0f * static_cast<float>(i), 230, 10}});
        if (i < 8) {
            world.set_model(g, kGangModel);
            world.know_group(0x10000000 + i);
            world.set_ped_group(g, 0x10000000 + i);
        }
    }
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
        // The first one where the gang stands, so the scan notes nothing new.
        s->hangouts.push_back({130.5f, 230.0f});
        for (u32 i = 1; i < kHangoutsMax; ++i)
            s->hangouts.push_back({static_cast<float>(i) * 200.0f, -3000.0f});
        for (u32 i = 0; i < kGangGroupsMax; ++i)
            s->gang_groups.push_back(0x10000000 + i);
        for (u32 i = 0; i < 3; ++i) {
            standin::EntityRef p = world.spawn(standin::Kind::Ped, {{104.0f + i, 195, 10}});
            world.set_clothes(p, {{0x100, i}, {0x200, 2}, {0x300, 7}});
            s->soldiers[i].look = {{0x100, i}, {0x200, 2}, {0x300, 7}};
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
