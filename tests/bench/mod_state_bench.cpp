// Saving and loading the mod's lasting state at its fullest: 60 soldiers with outfits, the
// 30 Ops Log lines and every record kind, through the store as the mod does it (the save
// commits the file at once).
#include <benchmark/benchmark.h>

#include <string>

#include "ormel-rt/host/link.h"
#include "ormel/context.h"
#include "ormel/runtime.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/state/persisted_state.h"

namespace {

using namespace ormel;

ModState full_state() {
    ModState s;
    s.rep = 3200;
    s.safe = 12'345'678;
    s.game_minutes = 400'000;
    s.next_id = 80;
    for (u32 id = 1; id <= 60; ++id) {
        Soldier so;
        so.id = id;
        so.name = "Soldier Name " + std::to_string(id);
        so.model = 0xfbf1dae41545b75dull ^ id;
        for (u32 c = 0; c < 12; ++c)
            so.look.push_back({c, id * 7 + c});
        so.status = id <= 30 ? SoldierStatus::on_mission(400'300) : SoldierStatus::available();
        s.soldiers.push_back(so);
    }
    for (u32 i = 0; i < 8; ++i) {
        Manager m;
        m.id = 61 + i;
        m.name = "Manager " + std::to_string(i);
        m.role = static_cast<u8>(i % 6);
        s.managers.push_back(m);
    }
    for (u32 j = 0; j < 10; ++j) {
        ActiveOp op;
        op.kind = static_cast<u8>(j % 4);
        op.target = "Target district " + std::to_string(j);
        op.crew = {j * 3 + 1, j * 3 + 2, j * 3 + 3};
        op.start_min = 400'000;
        op.end_min = 400'300;
        op.target_pos = MapPoint{-1234.5f + j, 876.5f};
        s.active_ops.push_back(op);
    }
    for (int i = 0; i < 30; ++i)
        s.ops_log.push_back("[JOB] Jewelry Heist on Vice Beach Strip paid $12,345 to the crew, line " +
                            std::to_string(i));
    for (int i = 0; i < 48; ++i)
        s.hangouts.push_back({float(i * 130), float(-i * 70)});
    s.fallen = {"A", "B", "C", "D", "E", "F"};
    s.last_called = 3;
    s.heist.yacht_owned = true;
    s.heist.op = OpUnderway{{31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}, 399'000, 399'480, HighRiskOp::Yacht};
    return s;
}

class ModFolder {
public:
    ModFolder() {
        host_.fill();
        set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host_.write_game_file("mods/ormel_vellmark.dll", "MZ");
    }
    ~ModFolder() { testing_only::reset_runtime_cells(); }

private:
    standin::NativeHost host_;
};

// The whole save: 32 keys set and the file written.
void ModStateSave(benchmark::State& bench) {
    ModFolder folder;
    ModCell context{std::string(kModId)};
    ModState state = full_state();
    u64 now = 1000;
    for (auto _ : bench)
        benchmark::DoNotOptimize(save_persisted_state(context, now++, state).is_ok());
    bench.counters["bytes"] = static_cast<double>(context.borrow()->store.file_bytes);
}
BENCHMARK(ModStateSave)->Unit(benchmark::kMicrosecond);

// The save's record texts into the store in memory, without the file.
void ModStatePut(benchmark::State& bench) {
    Store store{std::string(kModId)};
    store.entries.emplace();
    ModState state = full_state();
    for (auto _ : bench)
        benchmark::DoNotOptimize(put_persisted_state(store, 1, state).is_ok());
}
BENCHMARK(ModStatePut)->Unit(benchmark::kMicrosecond);

// A start's load: the file read and every key parsed into a fresh state.
void ModStateLoad(benchmark::State& bench) {
    ModFolder folder;
    {
        ModCell context{std::string(kModId)};
        ModState state = full_state();
        (void)save_persisted_state(context, 1, state);
    }
    for (auto _ : bench) {
        ModCell context{std::string(kModId)};
        ModStateCell cell;
        benchmark::DoNotOptimize(load_persisted_state(context, cell).skipped_records);
    }
}
BENCHMARK(ModStateLoad)->Unit(benchmark::kMicrosecond);

// A damaged store at the file's cap: one list key with 15 MiB of records that each parse, far past
// what the list keeps (soldiers, jobs under way, hangouts by the argument).
void ModStateLoadOverfullList(benchmark::State& bench) {
    ModFolder folder; // the skipped records are logged
    const struct {
        const char* key;
        const char* record;
    } lists[] = {{"ostrel.soldiers", "1|a|0|5|5|5|15|0|0|0|0;"},
                 {"ostrel.active_ops", "0|T|1|0|0|0|4|5|10|20|1|1.0|2.0;"},
                 {"ostrel.hangouts", "1,2;"}};
    const auto& list = lists[bench.range(0)];
    std::string value;
    while (value.size() < 15u * 1024 * 1024)
        value += list.record;
    Store store{std::string(kModId)};
    store.entries.emplace();
    (void)store_put(store, 1, list.key, value);
    for (auto _ : bench) {
        ModState state;
        benchmark::DoNotOptimize(load_persisted_values(store, state).skipped_records);
    }
}
BENCHMARK(ModStateLoadOverfullList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
