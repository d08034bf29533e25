#include <algorithm>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/language/i18n.h"
#include "ormel/runtime.h"
#include "ormel/store.h"
#include "ormel-rt/game_build/entities.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
ORMEL_MSABI void ormel_early_init();
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

namespace {

using namespace ormel;

int g_runs = 0;
std::vector<std::string> g_ran;

// A small mod that registers through the same registrar as the real one.
void test_mod(Registrar& r) {
    r.author = "the test team";
    r.register_action("recruit", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx&) -> Status {
        g_ran.push_back("recruit");
        return {};
    });
    // The default differs from recruit's in the first field; GoldenLog sets this action to plain
    // F5 so that the two share a hotkey.
    r.register_action("backup", {KeyBinding{1, 0, 0, key::F5}}, [](const CallCtx&) -> Status {
        g_ran.push_back("backup");
        return {};
    });
    // Two registrations that must be refused: a name with capitals and a hyphen, then a name
    // already taken. Each leaves a line in the golden log, and the mod's other actions still
    // register.
    r.register_action("Bad-Name", {}, [](const CallCtx&) -> Status { return {}; });
    r.register_action("recruit", {}, [](const CallCtx&) -> Status { return {}; });
    r.register_action("slow", {}, [](const CallCtx& c) -> Status {
        g_ran.push_back("slow");
        static u64 first = 0;
        if (!first)
            first = c.now;
        // Answers model_streaming until 200 ms have passed since the first call: after a first
        // call at 1000, one at 1199 still gets it and one at 1200 succeeds.
        return c.now - first < 200 ? Status(Error::model_streaming()) : Status();
    });
    r.add_start_hook([](const CallCtx& c) -> Status {
        auto ctx = c.context.borrow();
        // Due first 100 ms after the start hook, then again and again, since each run answers with
        // the time of the next. A test reads from g_runs whether the start hook has run and how
        // often the timer has fired.
        schedule_timer(ctx->schedule, c.now + 100, [](const CallCtx&, u64 now) {
            ++g_runs;
            return TimerAnswer::at(now + 100);
        });
        return {};
    });
}


constexpr u64 kBoot = 3ull * 3600 * 1000;

u64 hook() {
    ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
    return standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
}

class Startup : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        g_runs = 0;
        g_ran.clear();
        // The default mod, for tests that set none. It is read only when the library starts, so a
        // test can still replace it in its body before the first hook() or ormel_early_init().
        testing_only::set_registration(test_mod);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        HostFixture::TearDown();
        world.reset();
    }
    // With `game`, the stand-in game's imports are there (the file functions work and
    // the bus can take its block); without, the library sees no game functions.
    // Start-up runs hours after boot, as with the real clock.
    void start(standin::HostOptions options, std::string ormel_toml = {}, std::string settings_toml = {},
               bool game = true) {
        install(std::move(options));
        host().advance_ms(kBoot);
        if (game)
            link_game();
        // An empty text means that no file is written, which start-up logs as not found. The files
        // have to be there before hook() below, because start-up reads them.
        if (!ormel_toml.empty())
            host().write_game_file("ormel.toml", ormel_toml);
        if (!settings_toml.empty())
            host().write_game_file("mods/ormel-vellmark/settings.toml", settings_toml);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
    }
    void link_game() {
        // emplace destroys an earlier world first, so a test that starts several times in a loop
        // gets a new game, without a player, each time.
        world.emplace();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
    }
    void set_player(bool exists) {
        if (!exists) {
            world->set_player(nullptr);
            return;
        }
        standin::EntityRef ped = world->spawn(standin::Kind::Ped);
        world->set_player(&ped);
    }
    std::optional<standin::Game> world;
};

TEST_F(Startup, GoldenLog) {
    standin::HostOptions o;
    // Each oddity here yields one line below: an unknown setting, a key for an action that nobody
    // registered, and a hotkey that clashes with recruit's. Starting with game = false gives the
    // last line, the bus without imports.
    o.embedded_settings = "[ormel]\nlog_file = true\nbogus = 1\n[keys]\nbackup = \"F5\"\nnobody = \"F1\"\n";
    start(o, {}, {}, false);
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    u32 tid = runtime_cell().state->home_thread;
    std::vector<std::string> want = {
        "Ormel 0.2.27-beta.1 running ormel-vellmark 0.5.8 (mod 1 of 1); game timestamp 0x6af783d4",
        format("config: embedded {} bytes, ormel.toml not found", o.embedded_settings.size()),
        "mod: ormel-vellmark 0.5.8 by the test team",
        "config: unknown setting `ormel.bogus`",
        "config: action name `Bad-Name` is not lower-case letters, digits and `_`; not registered",
        "config: action `recruit` registered twice; keeping the first",
        "config: `keys.nobody`: no action has that name",
        "config: `recruit` and `backup` share a hotkey; both will run",
        "action `recruit` on F5",
        "action `backup` on F5",
        "action `slow` (unbound)",
        format("running actions on thread {} (the thread of the first cheat-input call)", tid),
        "bus: not available (NoImports); events and exports stay inside this mod",
    };
    EXPECT_EQ(log_messages(host()), want);
    // The log's time counts from the library's start, not from boot: the host's clock already
    // stands at three hours.
    EXPECT_EQ(host().read_game_file("ormel.log").substr(0, 14), "[     0.000] O");
}

TEST_F(Startup, DisabledFrameworkWritesOnlyItsFirstLines) {
    standin::HostOptions o;
    // `misspelt` gets no line in the log, because a disabled framework stops before it reports
    // unknown settings. The language from ormel.toml is applied all the same.
    o.embedded_settings = "[ormel]\nenabled = false\nmisspelt = 1\n";
    start(o, "[ormel]\nlanguage = \"fr\"\n");
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Off);
    std::vector<std::string> want = {
        "Ormel 0.2.27-beta.1 running ormel-vellmark 0.5.8 (mod 1 of 1); game timestamp 0x6af783d4",
        format("config: embedded {} bytes, ormel.toml read", o.embedded_settings.size()),
        "language: French (fr), menus in French",
        "ormel.enabled = false: not running any actions",
    };
    EXPECT_EQ(log_messages(host()), want);
    // Start-up changed the menu language to French, which would carry over into the log texts of
    // later tests, so it is put back.
    set_ui_language(0);
}

TEST_F(Startup, LaterSourceEnablesAndSavedSettingsOverride) {
    standin::HostOptions o;
    o.embedded_settings = "[ormel]\nenabled = false\n";
    // ormel.toml comes after the embedded settings and turns `enabled` back on; settings.toml then
    // moves recruit from its default F5 to F6. Only that key counts as a saved setting, since x
    // sits in a section that is not read there.
    start(o, "[ormel]\nenabled = true\n", "[keys]\nrecruit = \"F6\"\n[ormel]\nx = 1\n");
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    auto m = log_messages(host());
    auto has = [&](const std::string& line) { return std::find(m.begin(), m.end(), line) != m.end(); };
    EXPECT_TRUE(has("config: 1 saved setting(s) read from mods\\ormel-vellmark\\settings.toml"));
    EXPECT_TRUE(has("config: settings.toml: section `[ormel]` ignored (only [mod...] and [keys] are read there)"));
    EXPECT_TRUE(has("action `recruit` on F6"));
}

TEST_F(Startup, LogFileNameFollowsTheModCount) {
    struct Case {
        u32 count, index;
        bool block_mods_folder;
        const char* file;
        const char* banner_part;
    };
    // mod_index counts from 0 but the banner from 1, and a mod_count of 0 reads as one mod. The
    // rows with index 0 log to ormel.log; index 1 logs under mods, and falls back to a prefixed
    // name in the game folder when a plain file blocks that folder.
    const Case cases[] = {
        {0, 0, false, "ormel.log", "(mod 1 of 1)"},
        {2, 1, false, "mods/ormel-vellmark.log", "(mod 2 of 2)"},
        {2, 1, true, "ormel-ormel-vellmark.log", "(mod 2 of 2)"},
        {2, 0, true, "ormel.log", "(mod 1 of 2)"},
    };
    for (const Case& c : cases) {
        standin::HostOptions o;
        o.mod_count = c.count;
        o.mod_index = c.index;
        install(o);
        if (c.block_mods_folder)
            host().write_game_file("mods", "a file where the folder should be");
        world.reset();
        link_game();
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
        std::string file = host().read_game_file(c.file);
        EXPECT_NE(file.find(c.banner_part), std::string::npos) << c.file;
        testing_only::reset_runtime_cells();
    }
}

TEST_F(Startup, UnknownKeysNameIsReportedOnlyWhenThisIsTheOnlyFrameworkMod) {
    // The [keys] of a shared "ormel.toml" also hold other mods' actions.
    struct Case {
        u32 count;
        bool reported;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        standin::HostOptions o;
        o.mod_count = c.count;
        o.embedded_settings = "[ormel]\nlog_file = false\n[keys]\nnobody = \"F1\"\n";
        start(o);
        auto m = log_messages(host());
        bool reported = std::find(m.begin(), m.end(), "config: `keys.nobody`: no action has that name") != m.end();
        EXPECT_EQ(reported, c.reported) << "mod count " << c.count;
    }
}

TEST_F(Startup, ImageBaseThatFailsTheAddressCheckRunsNoStartHook) {
    testing_only::set_registration([](Registrar& r) {
        r.add_start_hook([](const CallCtx&) {
            ++g_runs;
            return Status();
        });
    });
    // Below the game's range, off the 8-byte grid, and a base whose player slot lies
    // past the top of the range (not even a canonical address).
    for (u64 base : {0x1000ull, 0x10004ull, 0x7FFFFF000000ull}) {
        start({});
        // With a player present, the bad base is the only thing left to hold the start hook back.
        // The base is written after start(), whose link_game() fills ORMEL_LINK.
        set_player(true);
        ORMEL_LINK.image_base = base;
        for (int i = 0; i < 3; ++i) {
            host().advance_ms(16);
            hook();
        }
        EXPECT_EQ(g_runs, 0) << std::hex << base;
    }
}

TEST_F(Startup, EarlyStartThenStartHooksOnceThePlayerExists) {
    install({});
    link_game();
    host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    ormel_early_init();
    auto m = log_messages(host());
    EXPECT_NE(
        std::find(m.begin(), m.end(),
                  "registered early, before the game's UI loads; actions run on the first cheat-input call's thread"),
        m.end());
    // Three seconds of ticks without a player, far more than the timer's 100 ms, so a start hook
    // that ran too early would show up in g_runs.
    for (int i = 0; i < 5; ++i) {
        host().advance_ms(600);
        hook();
    }
    EXPECT_EQ(g_runs, 0); // no player: the start hook has not scheduled anything
    set_player(true);
    hook(); // start hook runs, schedules at +100
    host().advance_ms(100);
    hook();
    host().advance_ms(100);
    hook();
    EXPECT_EQ(g_runs, 2);
}

TEST_F(Startup, FailingStartHookIsLoggedAndTheOthersStillRun) {
    testing_only::set_registration([](Registrar& r) {
        r.add_start_hook([](const CallCtx&) { return Status(Error::failed("first")); });
        r.add_start_hook([](const CallCtx&) {
            ++g_runs;
            return Status();
        });
    });
    install({});
    link_game();
    set_player(true);
    host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    hook();
    hook();
    hook();
    EXPECT_EQ(g_runs, 1);
    auto m = log_messages(host());
    // Three ticks but one line: a start hook that failed is not tried again.
    EXPECT_EQ(std::count(m.begin(), m.end(), "start hook failed: failed: first"), 1);
}

// The host may free the library as soon as unload answers 0: the mod's unload waits run
// before anything is taken down, and a state freed without an unload runs them too.
TEST_F(Startup, UnloadWaitsRunOnceAfterTheHooksOnEveryWayOut) {
    testing_only::set_registration([](Registrar& r) {
        r.add_unload_hook([](const CallCtx&) {
            g_ran.push_back("hook");
            return Status(Error::failed("hook"));
        });
        r.add_unload_wait([] {
            g_ran.push_back("wait");
            return true;
        });
    });
    for (bool unload : {true, false}) {
        SCOPED_TRACE(unload ? "unload" : "freed without an unload");
        g_ran.clear();
        install({});
        link_game();
        set_player(true);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
        if (unload) {
            EXPECT_EQ(ormel_unload(), 0);
        }
        // After an unload this asks the wait no second time, so the list stays at the wait
        // followed by the hook. Without an unload, freeing the state here is what runs the wait,
        // and the hook does not run at all.
        testing_only::reset_runtime_cells();
        EXPECT_EQ(g_ran, unload ? (std::vector<std::string>{"wait", "hook"}) : (std::vector<std::string>{"wait"}));
    }
}

// A thread of the mod that has not ended keeps the library loaded: unload answers -1 and
// changes nothing (no hook runs, the runtime ticks on), and asks again the next time.
TEST_F(Startup, AnUnloadWaitThatHasNotEndedKeepsTheLibraryLoaded) {
    // Static, so that the captureless wait can read it. It is set again below because a static
    // keeps its value if the test is repeated in one process.
    static bool ended = false;
    ended = false;
    testing_only::set_registration([](Registrar& r) {
        r.add_unload_hook([](const CallCtx&) {
            g_ran.push_back("hook");
            return Status();
        });
        r.add_unload_wait([] {
            g_ran.push_back(ended ? "ended" : "still running");
            return ended;
        });
    });
    g_ran.clear();
    install({});
    link_game();
    set_player(true);
    host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    hook();
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(ormel_unload(), -1);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(g_ran, std::vector<std::string>{"still running"});
    const std::vector<std::string> log = log_messages(host());
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "unloading: not now, a thread of the mod has not ended (the library stays loaded)"),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "unloaded"), 0);
    hook(); // still ticking
    ended = true;
    EXPECT_EQ(ormel_unload(), 0);
    // The second unload asks the wait again and, now that it answers true, goes on to the hook.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"still running", "ended", "hook"}));
    testing_only::reset_runtime_cells();
    EXPECT_EQ(g_ran.size(), 3u) << "an ended wait is not asked again";
}

TEST_F(Startup, PressOnAnotherThreadJustAfterStartUpRunsOnTheHomeThreadAndTheStoreFollows) {
    testing_only::set_registration([](Registrar& r) {
        r.register_action("recruit", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx& c) {
            g_ran.push_back("recruit");
            return store_set(c.context, c.now, "ostrel.recruits", "1");
        });
    });
    start({}); // start-up on this thread; no tick yet
    host().write_game_file("mods/placeholder", "");
    // The game's handler also runs on another thread, which sees F5 go down: start-up
    // was the home thread's last sighting, so the press waits for it.
    world->set_key(0x74, true);
    u32 other_id = 0;
    std::thread other([&] {
        other_id = host().thread_id_of_this_thread();
        hook();
    });
    // Joining here makes other_id readable without a lock and ensures that the other thread's
    // hook() has finished before the key goes up again.
    other.join();
    // 0x74 is the virtual-key code of F5. The key is up before the home thread looks again, so
    // recruit can run there only through the queued press.
    world->set_key(0x74, false);
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(log_messages(host()).back(), format("the cheat-input handler also ran on thread {}; presses seen "
                                                  "there are queued for the home thread",
                                                  other_id));
    host().advance_ms(16);
    hook(); // back on the home thread: the queued press runs
    EXPECT_EQ(g_ran, std::vector<std::string>{"recruit"});
    const std::string store = "mods/ormel-vellmark/store.txt";
    // The store is written 1000 ms after the change, not at once: 999 ms after the action the file
    // is still missing, and one more millisecond brings it.
    host().advance_ms(999);
    hook();
    EXPECT_FALSE(host().game_file_exists(store));
    host().advance_ms(1);
    hook();
    EXPECT_EQ(host().read_game_file(store), "# Ormel store 1\nostrel.recruits\t1\n");
}

} // namespace
