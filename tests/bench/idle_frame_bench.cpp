// One idle frame of the framework: running with a registered mod, its closed menu,
// its prompt actions and its phone app (the phone put away), no key pressed, no task due, no prompt shown, no image
// listed and no scene to release. This is the cost the library adds to every call
// of the game's cheat-input handler.
#include <benchmark/benchmark.h>

#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

// A menu that is never opened here.
class ClosedMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override { return MenuPage{}; }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return Status(); }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

// The mod's phone app, never shown while measuring: the phone is not on the screen.
class ClosedPhoneApp final : public PhoneApp {
public:
    PhoneAppDescriptor descriptor() override { return {"bench", "Bench", std::nullopt, 512, 1024}; }
    PhonePageSource page() override { return {PhonePageSource::Kind::Inline, "<html></html>"}; }
    Status on_open(const CallCtx&, u8&) override { return Status(); }
    Status on_message(const CallCtx&, u8&, std::string_view) override { return Status(); }
    Status on_tick(const CallCtx&, u8&) override { return Status(); }
    Status on_close(const CallCtx&) override { return Status(); }
};

void bench_mod(Registrar& r) {
    r.set_phone_app(std::make_unique<ClosedPhoneApp>(), {});
    const char* names[] = {"ostrel_scan", "ostrel_backup", "ostrel_dismiss"};
    u8 key = 30; // A, B, C, ...
    r.register_menu(std::make_unique<ClosedMenu>(), {KeyBinding{0, 0, 0, key++}});
    for (const char* name : names)
        r.register_action(name, {KeyBinding{0, 0, 0, key++}}, [](const CallCtx&) { return Status(); });
    // The mod's four button prompts, none shown while measuring: the pads are read
    // and the prompt table looked at every frame.
    struct Prompt {
        const char* name;
        u8 pad_input, key, priority;
    };
    for (const Prompt& p : {Prompt{"ostrel_yes", 3, 54, 70}, Prompt{"ostrel_no", 2, 43, 70},
                            Prompt{"ostrel_chat", 1, 40, 55}, Prompt{"ostrel_stop", 6, 9, 56}}) {
        PromptActionDef def = prompt_action_def(p.name, p.pad_input, p.key);
        def.priority = p.priority;
        r.add_prompt_action(std::move(def), [](const CallCtx&) { return Status(); });
    }
    r.add_start_hook([](const CallCtx& c) {
        auto ctx = c.context.borrow();
        // Timers of a running mod, none due during the measurement.
        for (u64 delay : {1000000000ull, 2000000000ull, 3000000000ull})
            schedule_timer(ctx->schedule, c.now + delay,
                           [](const CallCtx&, u64 now) { return TimerAnswer::at(now + 1); });
        return Status();
    });
}

void IdleFrame(benchmark::State& bench) {
    standin::NativeHost host;
    host.fill();
    standin::Game world;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    standin::EntityRef player = world.spawn(standin::Kind::Ped);
    world.set_player(&player);
    host.set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    testing_only::set_registration(bench_mod);
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    standin_probe_call(&regs, hook); // start-up
    standin_probe_call(&regs, hook); // start hook
    for (auto _ : bench) {
        host.advance_us(16);
        benchmark::DoNotOptimize(standin_probe_call(&regs, hook));
    }
    testing_only::set_registration(nullptr);
    testing_only::reset_runtime_cells();
}
BENCHMARK(IdleFrame);
// A fixed number of frames, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect=ormel_input_hook_entry
//       ormel_bench --benchmark_filter=IdleFrame/iterations:20000
BENCHMARK(IdleFrame)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
