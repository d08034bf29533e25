// One run of the mod's once-a-second tick with a crew in the world: 30 soldiers, 10
// managers (job managers busy with their jobs and recruiters waiting), 48 hangouts and 32
// learned gang groups, with 8 gang members of those groups and 4 civilians around the
// boss at a noted hangout (the scan finds them every fifth tick).
//   ModTickCrewInTheWorld: 3 followers wearing their looks ride with the boss, who drives
//   a car; the gang stands about.
//   ModTickCrewInAFight: the boss on foot with 13 followers (3 backup, 10 of a led job's
//   squad on the way) and the 8 gang members fighting him.
#include <benchmark/benchmark.h>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/followers/followers.h"
#include "vellmark/tick/mod_tick.h"

namespace {

using namespace ormel;

constexpr u64 kGangModel = 0x724ABB11BF7F968F;
constexpr u32 kBackup = 3;
constexpr u32 kSquad = 10;

void run_crew_tick(benchmark::State& bench, bool fight) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    world.know_group(game_build::kPlayerGroup);
    world.add_model({kGangModel, standin::ModelKind::Ped, 2, true});
    standin::EntityRef player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
    world.set_player(&player);
    for (u32 i = 0; i < 12; ++i) {
        standin::EntityRef g = world.spawn(standin::Kind::Ped, {{120.0f + 3.0f * static_cast<float>(i), 230, 10}});
        if (i < 8) {
            world.set_model(g, kGangModel);
            world.know_group(0x10000000 + i);
            world.set_ped_group(g, 0x10000000 + i);
            if (fight)
                world.set_in_combat_with(g, &player);
        }
    }
    if (!fight) {
        standin::EntityRef car = world.spawn(standin::Kind::Vehicle, {{100, 200, 10}});
        world.put_in_seat(player, car, -1);
        (void)set_velocity(Vehicle::of_object(car.object)->entity(), {0, 12, 0});
    }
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
        for (u32 i = 0; i < kBackup; ++i) {
            standin::EntityRef p = world.spawn(standin::Kind::Ped, {{104.0f + i, 195, 10}});
            world.set_clothes(p, {{0x100, i}, {0x200, 2}, {0x300, 7}});
            s->soldiers[i].look = {{0x100, i}, {0x200, 2}, {0x300, 7}};
            (void)summon_follower(CallCtx{context, now}, *s, *Ped::of_object(p.object), s->soldiers[i].id);
        }
        if (fight) {
            // The squad rides with the boss to a led job far away, so the set-up waits.
            ActiveOp op;
            op.kind = 1;
            op.led = true;
            op.start_min = 40;
            op.end_min = 1'000'000;
            op.target_pos = MapPoint{3000, 3000};
            for (u32 i = kBackup; i < kBackup + kSquad; ++i) {
                op.crew.push_back(s->soldiers[i].id);
                s->soldiers[i].status = SoldierStatus::on_mission(op.end_min);
                standin::EntityRef p = world.spawn(standin::Kind::Ped, {{96.0f + i, 190, 10}});
                Follower f;
                f.kind = follower_kind::kLedJobSquad;
                f.led_job = LedJobRef{op.start_min, op.crew.front()};
                f.ped = script_handle(Ped::of_object(p.object)->entity()).value();
                f.slot = i;
                f.soldier_id = s->soldiers[i].id;
                s->followers.push_back(f);
            }
            s->active_ops.push_back(op);
        }
    }
    ModTickTask task{1000, state, 0};
    for (auto _ : bench) {
        now += 1000;
        benchmark::DoNotOptimize(task(CallCtx{context, now}, now));
        world.clear_calls();
    }
    // A fight that ended, or followers that went, would measure something else.
    auto s = state.cell().borrow();
    if (s->followers.size() != (fight ? kBackup + kSquad : kBackup))
        bench.SkipWithError("the followers changed");
    if (fight)
        for (const Follower& f : s->followers)
            if (f.activity != BackupActivity::Fighting)
                bench.SkipWithError("a follower was not fighting");
}

void ModTickCrewInTheWorld(benchmark::State& bench) { run_crew_tick(bench, false); }
void ModTickCrewInAFight(benchmark::State& bench) { run_crew_tick(bench, true); }

BENCHMARK(ModTickCrewInTheWorld);
BENCHMARK(ModTickCrewInAFight);
// For instruction counts under callgrind (--toggle-collect='*ModTickTask*'); the
// library's own share, without the stand-in game's answers, comes from
//   tools/callgrind_library.py callgrind.out.PID 2000
// (about 39,600 a tick in the world and 170,600 in the fight on this machine).
BENCHMARK(ModTickCrewInTheWorld)->Iterations(2000);
BENCHMARK(ModTickCrewInAFight)->Iterations(2000);

} // namespace
