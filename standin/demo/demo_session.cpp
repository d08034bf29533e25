#include "standin/demo/demo_session.h"

#include <cstdio>
#include <optional>
#include <thread>

#include "ormel-rt/log.h"
#include "ormel-rt/command_hash.h"
#include "ormel/game/entity_reads.h"
#include "ormel/game/player.h"
#include "ormel/game/removal.h"
#include "ormel/game/screen_text.h"
#include "ormel/game/spawn.h"
#include "ormel/game/tasks.h"
#include "ormel/runtime.h"
#include "ormel/store.h"
#include "standin/game/game.h"
#include "standin/game/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

namespace standin {

namespace {

using namespace ormel;

constexpr u8 kVkF5 = 0x74;
int g_recruits = 0;
std::optional<Ped> g_soldier;

u64 soldier_model() { return joaat_lower("ostrel_soldier_01"); }

// Queues one of the demo mod's own actions by name, as another mod or thread would.
void queue(const char* name) {
    std::string_view n(name);
    ormel_queue_action(reinterpret_cast<const u8*>(n.data()), n.size());
}

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

// A small mod of the demo's own, registered through the same registrar as a real one.
void demo_mod(Registrar& r) {
    r.description = "demo session";
    r.register_action("recruit", {KeyBinding{1, 0, 0, 75}}, [](const CallCtx& c) -> Status {
        ++g_recruits;
        TRY(store_set_u32(c.context, c.now, "demo.recruits", static_cast<u32>(g_recruits)));
        log_fmt("demo: recruited soldier number {} at {} ms", g_recruits, c.now);
        return {};
    });
    r.register_action("report", {}, [](const CallCtx& c) {
        log_fmt("demo: report asked for from another thread; {} recruit(s) so far", g_recruits);
        return store_commit(c.context);
    });
    // Backup walks up to the player: the model streams in over a few frames (the
    // framework retries the action meanwhile), then the soldier is tasked to the player.
    r.register_action("backup", {}, [](const CallCtx& c) -> Status {
        auto player = player_ped();
        if (!player)
            return Error::not_in_game();
        Vec3 at = TRY(ped_position(*player));
        Ped soldier = TRY(spawn_ped(c.context, c.now, soldier_model(), Vec3{at.x + 8, at.y, at.z}, 0));
        (void)TRY(task_go_to(soldier, at, 1.0f));
        g_soldier = soldier;
        Vec3 where = TRY(ped_position(soldier));
        log_fmt("demo: a soldier of the crew spawned at ({:.1}, {:.1}, {:.1}) and walks to the player", where.x,
                where.y, where.z);
        show_notification("Backup is on the way.");
        return Status();
    });
    r.register_action("dismiss", {}, [](const CallCtx&) -> Status {
        if (!g_soldier)
            return Error::not_found();
        Vec3 where = TRY(ped_position(*g_soldier));
        TRY(remove_entity(*g_soldier));
        g_soldier.reset();
        log_fmt("demo: the soldier was sent home from ({:.1}, {:.1}, {:.1})", where.x, where.y, where.z);
        show_subtitle("Sent 1 soldier(s) home.", 3000);
        return Status();
    });
    r.add_start_hook([](const CallCtx& c) {
        log_line("demo: the player exists; the mod schedules its one-second tick");
        auto ctx = c.context.borrow();
        schedule_timer(ctx->schedule, c.now + 1000, [n = 0](const CallCtx&, u64 now) mutable {
            log_fmt("demo: mod tick {} at {} ms", ++n, now);
            if (n == 1)
                queue("backup");
            if (n == 3)
                queue("dismiss");
            return n < 3 ? TimerAnswer::at(now + 1000) : TimerAnswer::stop();
        });
        return Status();
    });
}

} // namespace

int run_demo_session(const DemoHost& host) {
    say("the framework with a small demo mod, on a virtual clock");
    // The game folder as a player has it: the mods folder beside the game holds the mod's files.
    host.write_game_file("mods/ormel_vellmark.toml", "[mod]\n");
    host.write_game_file("ormel.toml", "[ormel]\nlanguage = \"de_DE.UTF-8\"\n[keys]\nrecruit = \"F5\"\n");
    host.fill_link("[ormel]\nlog_file = true\n");
    Game world;
    world.add_model(ModelSpec{soldier_model(), ModelKind::Ped, 5});
    GameImports::install();
    link_game_image(ORMEL_LINK);
    EntityRef player = world.spawn(Kind::Ped, EntitySpec{{10, 20, 5}});
    world.set_player(&player);
    ORMEL_LINK.hook_continuation = reinterpret_cast<u64>(&standin_probe_handler);
    testing_only::set_registration(demo_mod);

    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    std::thread other;
    for (u64 t = 0; t <= 3600; t += 16) {
        if (t == 496)
            say("the player presses F5 (bound through ormel.toml)");
        if (t >= 496 && t < 560)
            world.set_key(kVkF5, true);
        if (t == 560)
            world.set_key(kVkF5, false);
        if (t == 1200)
            other = std::thread([] {
                i32 r = ormel_queue_action(reinterpret_cast<const u8*>("report"), 6);
                std::printf("demo: another thread queued \"report\": %d\n", r);
                std::fflush(stdout);
            });
        if (t == 1216)
            other.join();
        standin_probe_call(&regs, hook);
        world.step(16);
        host.advance_ms(16);
    }
    say("the stand-in game saw these entity calls:");
    for (const GameCall& call : world.calls())
        if (call.name.find("create") != std::string::npos || call.name.find("delete") != std::string::npos)
            std::printf("demo:   %s\n", call.name.c_str());
    say("the stand-in game showed these texts:");
    for (const ScreenText& text : world.screen_texts())
        std::printf("demo:   %s \"%s\"\n", text.kind == ScreenText::Kind::Notification ? "notification" : "subtitle",
                    text.text.c_str());
    say("the host unloads the mod");
    i32 unloaded = ormel_unload();
    testing_only::set_registration(nullptr);
    std::string store = host.read_game_file("mods/ormel-vellmark/store.txt");
    std::printf("demo: ormel_unload() = %d; mods\\ormel-vellmark\\store.txt holds:\n%s", unloaded, store.c_str());
    bool balanced = world.unreleased().empty();
    if (!balanced)
        say("the game's books do not balance: something taken from it was not given back");
    return unloaded == 0 && g_recruits == 1 && !store.empty() && balanced ? 0 : 1;
}

} // namespace standin
