// Loading outside input on the game's thread: a mod's store and its saved settings
// file, up to the 16 MiB cap of a mod's files, with as many keys as fit. The files
// are read through the stand-in host's file functions, as at start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "ormel/context.h"
#include "ormel/runtime.h"
#include "ormel/settings.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

// One short line per key ("<n>" + middle + "1\n") until the next would pass `bytes`.
std::string numbered_lines(std::string text, const char* middle, u64 bytes, u64& keys) {
    keys = 0;
    for (u64 n = 0;; ++n) {
        std::string line = std::to_string(n) + middle + "1\n";
        if (text.size() + line.size() > bytes)
            break;
        text += line;
        ++keys;
    }
    return text;
}

class ModFiles {
public:
    ModFiles() {
        host_.fill();
        set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
    }
    ~ModFiles() { testing_only::reset_runtime_cells(); }
    standin::NativeHost& host() { return host_; }
    void write(std::string_view name, std::string_view text) {
        host_.write_game_file(std::string("mods/") + std::string(kModId) + "/" + std::string(name), text);
    }

private:
    standin::NativeHost host_;
};

void StoreLoad(benchmark::State& bench) {
    ModFiles files;
    u64 keys = 0;
    files.write(kStoreFileName, numbered_lines("# Ormel store 1\n", "\t", static_cast<u64>(bench.range(0)), keys));
    for (auto _ : bench) {
        ModCell cell{std::string(kModId)};
        benchmark::DoNotOptimize(store_get(cell, "0"));
    }
    bench.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(StoreLoad)->Arg(256 << 10)->Arg(1 << 20)->Arg(kModFileCap)->Unit(benchmark::kMillisecond);

void SavedSettingsLoad(benchmark::State& bench) {
    ModFiles files;
    u64 keys = 0;
    files.write("settings.toml", numbered_lines("[mod]\n", "=", static_cast<u64>(bench.range(0)), keys));
    for (auto _ : bench) {
        RuntimeSettings settings;
        take_saved_settings(settings, read_mod_file(kModId, "settings.toml"));
        benchmark::DoNotOptimize(settings.saved_settings_taken);
    }
    bench.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(SavedSettingsLoad)->Arg(256 << 10)->Arg(1 << 20)->Arg(kModFileCap)->Unit(benchmark::kMillisecond);

// The whole start-up of the mod (first hook call) with such a settings file.
void StartupWithSavedSettings(benchmark::State& bench) {
    ModFiles files;
    u64 keys = 0;
    files.write("settings.toml", numbered_lines("[mod]\n", "=", static_cast<u64>(bench.range(0)), keys));
    files.host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    for (auto _ : bench) {
        testing_only::reset_runtime_cells();
        standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook));
    }
    bench.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(StartupWithSavedSettings)->Arg(kModFileCap)->Unit(benchmark::kMillisecond);

} // namespace
