// A frame with a menu open and nothing changed: the menu's input is read, the
// game's controls are held back and the view is compared with the one on screen,
// but nothing is sent to the movie.
#include <benchmark/benchmark.h>

#include "ormel/menu/menu_page.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

constexpr u8 kVkA = 0x41;

// A page of 25 rows with values and descriptions, the fifth selected.
class OpenMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        std::vector<MenuItem> rows;
        for (int i = 0; i < 25; ++i)
            rows.push_back(menu_item_with_description(
                menu_item_with_value(menu_item_new(format("Crew member {}", i + 1), MenuItemKind::Submenu),
                                     format("${}", 1000 * i)),
                format("Rank {}, on duty", i % 4)));
        MenuPage page = menu_page_new("Crew", 1, std::move(rows));
        page.selected = 4;
        return page;
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return Status(); }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

void menu_mod(Registrar& r) {
    r.register_menu(std::make_unique<OpenMenu>(), {KeyBinding{0, 0, 0, key::A}}); // A
    const char* names[] = {"ostrel_scan", "ostrel_backup", "ostrel_dismiss", "ostrel_yes"};
    u8 key = 31;
    for (const char* name : names)
        r.register_action(name, {KeyBinding{0, 0, 0, key++}}, [](const CallCtx&) { return Status(); });
}

void MenuOpenFrame(benchmark::State& bench) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    standin::EntityRef player = world.spawn(standin::Kind::Ped);
    world.set_player(&player);
    host.set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    testing_only::set_registration(menu_mod);
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    auto frame = [&] {
        host.advance_ms(16);
        benchmark::DoNotOptimize(standin_probe_call(&regs, hook));
        world.step(16);
    };
    // The hotkey opens the menu; the movie loads and shows the first page.
    frame();
    world.set_key(kVkA, true);
    for (int i = 0; i < 3; ++i)
        frame();
    world.set_key(kVkA, false);
    for (int i = 0; i < 60; ++i)
        frame();
    const std::string shown = world.menu_panel_text();
    const RuntimeState* state = runtime_cell().state;
    if (!state || state->menu_hosts.empty() || !state->menu_hosts[0].open() || shown.empty())
        bench.SkipWithError("the menu did not open");
    const usize calls = world.movie_calls().size();
    for (auto _ : bench)
        frame();
    if (world.movie_calls().size() != calls)
        bench.SkipWithError("an unchanged menu was sent to the movie again");
    testing_only::set_registration(nullptr);
    testing_only::reset_runtime_cells();
}
BENCHMARK(MenuOpenFrame);
// A fixed number of frames, for instruction counts under callgrind. The budget is
// 20,000 library instructions a frame: the self cost of the functions in ormel/ and
// ormel-rt/, without the stand-in game's answers to the library's calls.
//   valgrind --tool=callgrind --toggle-collect=ormel_input_hook_entry
//       ormel_bench --benchmark_filter=MenuOpenFrame/iterations:5000
//   callgrind_annotate --threshold=100 callgrind.out.* | grep -E '/ormel(-rt)?/'
BENCHMARK(MenuOpenFrame)->Iterations(5000);

} // namespace
