/*
 * Exercises the exported C functions: early start, the input hook, queueing an action by name, and
 * unload. Hook calls go through a probe that fills the argument registers; behind the stub sits a
 * handler that returns the sum of the first two, so 11 for 5 and 6 shows that it was still
 * reached. The runtime's tag moves from NotStarted to Running or Off, and a shared busy flag keeps
 * ticks and unload apart. A test that takes the flag must release it before it expects either to
 * go through.
 */
#include <cstring>
#include <thread>

#include "tests/unit/host_fixture.h"
#include "ormel/runtime.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI void ormel_early_init();
// The name comes with a length and needs no terminator. Answers: 0 queued, -1 no such action, -2
// runtime off, -3 not linked or not started, -4 not valid UTF-8.
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
// Answers 0 when it stopped the runtime, 1 when none was running, -1 when the busy flag did not
// come free in time.
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

namespace {

using namespace ormel;

i32 queue(std::string_view name) { return ormel_queue_action(reinterpret_cast<const u8*>(name.data()), name.size()); }

u64 hook(u64 a, u64 b) {
    ProbeRegs in{a, b, 3, 4, 0, 0, 0, 0};
    return standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
}

void two_actions(Registrar& r) {
    r.register_action("menu", {}, [](const CallCtx&) { return Status(); });
    r.register_action("recruit", {}, [](const CallCtx&) { return Status(); });
}

class EntryPoints : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        // Set before the first hook call, because that call runs start-up, which registers the
        // actions.
        testing_only::set_registration(two_actions);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        HostFixture::TearDown();
    }
    RuntimeState& running() {
        // Not an ASSERT, which cannot be used in a function that returns a value; call this only
        // once start-up has run.
        EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
        return *runtime_cell().state;
    }
};

TEST_F(EntryPoints, StubKeepsAllEightArgumentRegistersThroughTheDriver) {
    // First call runs start-up, later ones the tick: neither may disturb the handler's arguments.
    for (u64 round = 0; round < 3; ++round) {
        ProbeRegs in{
            0xA1 + round,         0xB2, 0xC3, 0xD4, 0x3FF0000000000000ull, 0x4000000000000000ull, 0x4008000000000000ull,
            0xBFF8000000000000ull};
        // Cleared each round, so a call that misses the handler cannot pass on the last round's
        // values; `rcx` also differs per round.
        standin_probe_seen = {};
        u64 r = standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
        EXPECT_EQ(standin_probe_seen, in) << "round " << round;
        EXPECT_EQ(r, in.rcx + in.rdx);
    }
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
}

TEST_F(EntryPoints, QueueActionCodes) {
    // The encoding is checked before the link state: this byte never occurs in UTF-8 and gives -4,
    // while a well-formed name at the same moment gives -3.
    EXPECT_EQ(queue("\xff"), -4);
    EXPECT_EQ(queue("menu"), -3); // linked but the link pointer is not set before start-up
    hook(1, 2);
    EXPECT_EQ(queue("\xc0\xaf"), -4);     // overlong encoding
    EXPECT_EQ(queue("\xed\xa0\x80"), -4); // surrogate
    EXPECT_EQ(queue("nope"), -1);
    EXPECT_EQ(queue("menuX"), -1);
    EXPECT_EQ(queue("recruit"), 0);
    EXPECT_EQ(pending_actions().pending.load(), 1);
    EXPECT_EQ(take_pending_actions(), std::vector<std::string>{"recruit"});
    EXPECT_EQ(pending_actions().pending.load(), 0);
    EXPECT_TRUE(take_pending_actions().empty());

    // While a tick holds the flag, any name is queued without a check.
    ASSERT_TRUE(try_take_busy());
    EXPECT_EQ(queue("nope"), 0);
    release_busy();
    EXPECT_EQ(take_pending_actions(), std::vector<std::string>{"nope"});

    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(queue("menu"), -2);
    ASSERT_TRUE(try_take_busy());
    EXPECT_EQ(queue("menu"), 0); // off, but the flag was taken: still queued
    release_busy();
}

TEST_F(EntryPoints, UnfilledBlockAnswersNotLinked) {
    install({}, /*fill=*/false);
    EXPECT_EQ(queue("menu"), -3);
    EXPECT_EQ(ormel_unload(), 1);
}

TEST_F(EntryPoints, HookOnUnfilledBlockLeavesRuntimeOffWithoutCallingTheHost) {
    // The block is not filled: the hook must not reach for the host's thread-id cell
    // (it is null) and must leave the runtime off, as start-up would.
    install({}, false);
    // Written directly, since the stub needs a handler to go on to even when the block is not
    // filled.
    ORMEL_LINK.hook_continuation = reinterpret_cast<u64>(&standin_probe_handler);
    EXPECT_EQ(hook(5, 6), 11u);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Off);
}

TEST_F(EntryPoints, UnloadBeforeStartChangesNothing) {
    EXPECT_EQ(ormel_unload(), 1);
    // An early unload must not mark the runtime off, or the hook call below could not start it.
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::NotStarted);
    hook(1, 2);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(ormel_unload(), 1);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Off);
    auto lines = host().debug_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("unloading: a hot-reload host stops this copy of the mod"),
              std::string::npos);
    EXPECT_NE(lines.back().find("] unloaded\r\n"), std::string::npos);
}

TEST_F(EntryPoints, UnloadOfAStoppedRuntimeGivesTheBusyFlagBack) {
    // Stopped by an unload, or left off by start-up (the framework disabled).
    for (bool disabled : {false, true}) {
        standin::HostOptions o;
        if (disabled)
            o.embedded_settings = "[ormel]\nenabled = false\n";
        install(o);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook(1, 2);
        if (!disabled) {
            EXPECT_EQ(ormel_unload(), 0);
        }
        EXPECT_EQ(runtime_cell().tag, RuntimeTag::Off);
        // Called twice on purpose: had the first call kept the busy flag, the second would run out
        // of retries and answer -1 instead of 1.
        EXPECT_EQ(ormel_unload(), 1) << disabled;
        EXPECT_EQ(ormel_unload(), 1) << disabled;
        EXPECT_FALSE(busy_taken()) << disabled;
        EXPECT_EQ(queue("recruit"), -2) << disabled;
    }
}

TEST_F(EntryPoints, UnloadGivesUpAfter250RetriesAndLeavesTheRuntimeRunning) {
    hook(1, 2);
    ASSERT_TRUE(try_take_busy());
    u64 sleeps = host().sleep_calls();
    EXPECT_EQ(ormel_unload(), -1);
    EXPECT_EQ(host().sleep_calls() - sleeps, 250u);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
    release_busy();
    // Giving up leaves nothing half done: once the flag is free, the same call succeeds.
    EXPECT_EQ(ormel_unload(), 0);
}

TEST_F(EntryPoints, UnloadWaitsForABusyFlagReleasedInTime) {
    hook(1, 2);
    ASSERT_TRUE(try_take_busy());
    // The tick holding the flag ends while unload sleeps its tenth millisecond.
    host().on_sleep([](u64 calls) {
        if (calls == 10)
            release_busy();
    });
    EXPECT_EQ(ormel_unload(), 0);
    // The attempt after the tenth sleep gets the flag, so no eleventh sleep follows.
    EXPECT_EQ(host().sleep_calls(), 10u);
}

TEST_F(EntryPoints, HookSkipsFrameworkWorkWhileBusy) {
    hook(1, 2);
    u64 ticks = running().ticks;
    ASSERT_TRUE(try_take_busy());
    EXPECT_EQ(hook(7, 8), 15u);
    EXPECT_EQ(running().ticks, ticks);
    release_busy();
    hook(7, 8);
    // The tick missed while busy is not made up: the count rises by one, not two.
    EXPECT_EQ(running().ticks, ticks + 1);
}

TEST_F(EntryPoints, EarlyInitStartsWithoutAThreadAndNeverTicks) {
    ormel_early_init();
    EXPECT_EQ(running().home_thread, 0u);
    EXPECT_EQ(running().ticks, 0u);
    ormel_early_init();
    EXPECT_EQ(running().ticks, 0u);
    hook(1, 2);
    EXPECT_EQ(running().ticks, 1u);
}

TEST_F(EntryPoints, GameTableAcceptance) {
    alignas(8) GameTable good{};
    std::memcpy(good.magic, "ORMLGTB1", 8);
    good.version = 1;
    GameTable v2 = good;
    v2.version = 2;
    GameTable foreign = good;
    // `v2` differs from `good` in the version alone and `foreign` in the last magic byte alone, so
    // each check is tested by itself.
    std::memcpy(foreign.magic, "ORMLGTB2", 8);

    ORMEL_GAME_TABLE = &v2;
    hook(1, 2);
    EXPECT_EQ(game_table(), nullptr);
    ORMEL_GAME_TABLE = &good;
    hook(1, 2);
    EXPECT_EQ(game_table(), &good);
    // A later invalid slot never clears the accepted table.
    for (const GameTable* t : std::initializer_list<const GameTable*>{&v2, &foreign, nullptr}) {
        ORMEL_GAME_TABLE = t;
        hook(1, 2);
        EXPECT_EQ(game_table(), &good);
    }
    // The slot is global and has pointed at locals of this test, so it is cleared before they go
    // away.
    ORMEL_GAME_TABLE = nullptr;
}

TEST_F(EntryPoints, QueuedNamesFromManyThreadsAllArrive) {
    hook(1, 2);
    ASSERT_TRUE(try_take_busy()); // a tick is running: every name goes to the queue
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                EXPECT_EQ(queue("recruit"), 0);
        });
    for (auto& t : threads)
        t.join();
    // Released after the joins: with the flag free earlier, queueing would go through the name
    // check instead. Four threads of 200 names give 800, none lost.
    release_busy();
    EXPECT_EQ(take_pending_actions().size(), 800u);
}

} // namespace
