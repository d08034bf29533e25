// Where a called vehicle starts or lands, searched on a busy map: a street grid of 20
// roads with 2,000 nodes, 200 roofs between them and 20 parked cars, the boss between two
// roofs; and a helicopter leg across 10 restricted zones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ormel/context.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/vehicles/car_placement.h"
#include "vellmark/vehicles/heli_placement.h"
#include "vellmark/vehicles/no_fly_zones.h"

namespace {

using namespace ormel;

constexpr float kGround = 2;
constexpr Vec3 kBoss{0, -400, kGround};

struct BusyMap {
    standin::NativeHost host;
    standin::Game world;
    standin::EntityRef player;
    ModCell context{std::string("ormel-vellmark")};

    static standin::GameOptions options() {
        standin::GameOptions o;
        o.vehicle_capacity = 40;
        return o;
    }

    BusyMap() : world(options()) {
        host.fill();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        world.add_terrain({-600, -600, 600, 600, standin::TerrainKind::Land, kGround, 0});
        // Ten roads each way, 990 m long: a node every 10 m, 100 a road.
        for (int i = 0; i < 10; ++i) {
            const float at = -450.0f + 100.0f * static_cast<float>(i);
            world.add_road({{{-495, at, kGround}, {495, at, kGround}}, i % 2 == 0});
            world.add_road({{{at, -495, kGround}, {at, 495, kGround}}, i % 2 == 1});
        }
        // 200 roofs, 20 m square and 15 m up, in rows between the roads.
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 20; ++col) {
                const float x = -475.0f + 50.0f * static_cast<float>(col);
                const float y = -400.0f + 100.0f * static_cast<float>(row);
                world.add_box({{x - 10, y - 10, kGround}, {x + 10, y + 10, kGround + 15}});
            }
        for (int i = 0; i < 20; ++i)
            world.spawn(standin::Kind::Vehicle,
                        {{-300.0f + 30.0f * static_cast<float>(i), -350.0f + (i % 2 ? 4.0f : -4.0f), kGround + 0.5f}});
        player = world.spawn(standin::Kind::Ped, {{kBoss.x, kBoss.y, kBoss.z}});
        world.set_player(&player);
    }
};

void CarStartOnABusyMap(benchmark::State& bench) {
    BusyMap m;
    u64 seed = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(car_start_point(m.context, kBoss, seed++));
        m.world.clear_calls();
    }
}
void HeliSpotOnABusyMap(benchmark::State& bench) {
    BusyMap m;
    for (auto _ : bench) {
        if (!landing_spot_for_boss(m.context, kBoss, false))
            bench.SkipWithError("no spot");
        m.world.clear_calls();
    }
}
void HeliLegAcrossTenZones(benchmark::State& bench) {
    std::vector<NoFlyZone> zones;
    for (int i = 0; i < 10; ++i)
        zones.push_back({"Zone", -2500.0f + 550.0f * static_cast<float>(i), i % 2 ? 150.0f : -150.0f, 200});
    for (auto _ : bench)
        benchmark::DoNotOptimize(route_around_no_fly_zones({-3500, 0, 80}, {3500, 0, 80}, 0, zones));
}
BENCHMARK(CarStartOnABusyMap);
BENCHMARK(HeliSpotOnABusyMap);
BENCHMARK(HeliLegAcrossTenZones);
// For instruction counts under callgrind (--toggle-collect='*car_start_point*',
// '*landing_spot_for_boss*', '*route_around_no_fly_zones*').
BENCHMARK(CarStartOnABusyMap)->Iterations(200);
BENCHMARK(HeliSpotOnABusyMap)->Iterations(200);
BENCHMARK(HeliLegAcrossTenZones)->Iterations(200);

} // namespace
