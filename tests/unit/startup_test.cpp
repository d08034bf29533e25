/*
 * Starts the runtime through its input hook with a small test mod registered, and checks the whole
 * startup log. The fixture sets the registration before a test starts; start() then installs the
 * host with its options, sets the continuation and calls the hook, in that order. The mod's faulty
 * registrations and the faulty settings are there to draw their log lines.
 */
#include <string>
#include <vector>

#include "host_fixture.h"
#include "ormel/runtime.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
ORMEL_MSABI void ormel_early_init();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

namespace {

using namespace ormel;

// Globals, since the actions and the timer are lambdas without captures; SetUp resets them so that
// no test sees another's runs.
int g_runs = 0;
std::vector<std::string> g_ran;

// A small mod that registers through the same registrar as the real one.
void test_mod(Registrar& r) {
    r.author = "the test team";
    r.register_action("recruit", {KeyBinding{0, 0, 0, 75}}, [](const CallCtx&) -> Status {
        g_ran.push_back("recruit");
        return {};
    });
    r.register_action("backup", {KeyBinding{1, 0, 0, 75}}, [](const CallCtx&) -> Status {
        g_ran.push_back("backup");
        return {};
    });
    // Refused for its capitals and its hyphen; the second "recruit" below is refused as a
    // duplicate, and the first keeps its binding.
    r.register_action("Bad-Name", {}, [](const CallCtx&) -> Status { return {}; });
    r.register_action("recruit", {}, [](const CallCtx&) -> Status { return {}; });
    r.register_action("slow", {}, [](const CallCtx& c) -> Status {
        g_ran.push_back("slow");
        static u64 first = 0;
        // The first run's time is kept across calls: if it is 1000, runs up to 1199 answer
        // model_streaming and one at 1200 succeeds. Being static, it is not reset by SetUp.
        if (!first)
            first = c.now;
        return c.now - first < 200 ? Status(Error::model_streaming()) : Status();
    });
    r.add_start_hook([](const CallCtx& c) -> Status {
        auto ctx = c.context.borrow();
        schedule_timer(ctx->schedule, c.now + 100, [](const CallCtx&, u64 now) {
            ++g_runs;
            // The next run is counted from the time passed in, which keeps the timer going every
            // 100 ms.
            return TimerAnswer::at(now + 100);
        });
        return {};
    });
}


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
        testing_only::set_registration(test_mod);
    }
    void TearDown() override {
        // Cleared so that test_mod does not stay registered for tests of other fixtures.
        testing_only::set_registration(nullptr);
        HostFixture::TearDown();
    }
    void start(standin::HostOptions options) {
        install(std::move(options));
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
    }
};

TEST_F(Startup, GoldenLog) {
    standin::HostOptions o;
    o.embedded_settings = "[ormel]\nlog_file = true\nbogus = 1\n[keys]\nbackup = \"F5\"\nnobody = \"F1\"\n";
    // start() takes a copy, so the size of o.embedded_settings can still be used for the expected
    // line below.
    start(o);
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
    };
    // Compares whole lists, so an extra, missing or reordered line fails too.
    EXPECT_EQ(log_messages(host()), want);
    // The file's lines keep the time that log_messages strips; 14 characters reach just past it to
    // the first letter.
    EXPECT_EQ(host().read_host_file("ormel.log").substr(0, 14), "[     0.000] O");
}

} // namespace
