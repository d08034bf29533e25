/*
 * Tests how key presses and queued action names become handler runs, and how the home thread, the
 * one allowed to run them, is kept or replaced. Each simulated frame turns the keyboard bytes into
 * edges, adds the queued names, asks whether the calling thread is home, and runs the list if so.
 * The tests set keyboard and queue first, then call frames with a thread id and a time, and
 * compare the runs recorded in `ran` and the log text.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/dispatch.h"
#include "ormel/runtime.h"

namespace {

using namespace ormel;

constexpr u8 kF5 = 75;
constexpr u8 kVkF5 = 0x74;

// Every frame runs at an offset from a clock hours after boot, as the real one is:
// rules about "the last time" must not lean on a clock that starts at 0.
constexpr u64 kBoot = 5ull * 3600 * 1000;

class Dispatch : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        set_link_pointer();
        fresh();
    }
    // A runtime whose home thread is 1, with the actions "go" (on F5) and "other".
    void fresh() {
        state = std::make_unique<RuntimeState>(std::string("ormel-test"));
        state->home_thread = 1;
        ran.clear();
        host().clear_debug();
        add("go", {KeyBinding{0, 0, 0, kF5}});
        add("other", {});
    }
    void add(std::string name, std::vector<KeyBinding> bindings, std::function<Status(const CallCtx&)> body = nullptr) {
        std::string label = name;
        // The name is recorded before the body runs, so `ran` counts attempts, including those
        // that end in an error or a retry.
        ActionHandler handler = [this, label, body](const CallCtx& c) -> Status {
            ran.push_back(label);
            return body ? body(c) : Status();
        };
        state->actions.push_back(ActionState{name, bindings, std::move(handler), bindings, false, std::nullopt});
    }
    // The level stays until the next call, so a key left down is held over the following frames.
    void key(u8 vk, bool down) { state->keyboard.bytes[vk] = down ? 0x80 : 0; }
    // One tick's dispatch phases on thread `t`, `at` ms after the test's start.
    void frame(u32 t, u64 at) {
        const u64 now = kBoot + at;
        FiredList fired;
        KeyEdges edges;
        // Edges are read before the thread check because a press seen on a foreign thread must
        // already be in `fired` for the check to queue it.
        key_binding_edges(*state, now, fired, edges);
        pending_action_names(*state, fired);
        if (home_thread_check(*state, t, now, fired))
            run_actions(*state, fired, now);
    }
    std::vector<std::string> messages() { return log_messages(host()); }
    i32 queue(std::string_view name) {
        queue_pending_action(name);
        return 0;
    }

    std::unique_ptr<RuntimeState> state;
    std::vector<std::string> ran;
};

std::string also_ran(u32 t) {
    return format("the cheat-input handler also ran on thread {}; presses seen there are queued for the home thread", t);
}
std::string now_runs(u32 t) { return format("actions now run on thread {} (the previous one stopped calling)", t); }
const std::string kDroppedOne = "dropped 1 hotkey press(es) queued on another thread for over 2000 ms";

TEST_F(Dispatch, BoundariesOfTheGuardTheHomeThreadAndTheQueue) {
    enum Key { Same, Down, Up };
    struct Frame {
        u32 thread;
        u64 at;
        Key key = Same;
    };
    // `runs` is the total after the last frame and `log` is the complete log in order, so an extra
    // line fails the case too.
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        int runs; // of "go"
        u32 home;
        std::vector<std::string> log;
    };
    // The guard counts from the frame that saw the release: up at 20, down at 69 is 49 ms and is
    // swallowed, and the held key at 90 adds no run though 70 ms have passed. The presses at 0 and
    // 200 make the 2 runs. In the thread rows a silence of 500 ms keeps the home thread, 501 loses
    // it.
    std::vector<Case> cases = {
        {"another thread 500 ms after the home thread queues", {{1, 0}, {2, 500, Down}}, 0, 1, {also_ran(2)}},
        {"501 ms after takes over and runs at once", {{1, 0}, {2, 501, Down}}, 1, 2, {now_runs(2)}},
        {"a press queued 2000 ms ago runs", {{1, 0}, {2, 100, Down}, {1, 2100, Up}}, 1, 1, {also_ran(2)}},
        {"2001 ms ago is dropped", {{1, 0}, {2, 100, Down}, {1, 2101, Up}}, 0, 1, {also_ran(2), kDroppedOne}},
        {"a press 49 ms after a release is guarded; held, it fires only after a new release",
         {{1, 0, Down}, {1, 20, Up}, {1, 69, Down}, {1, 90}, {1, 100, Up}, {1, 200, Down}},
         2,
         1,
         {}},
        {"50 ms after a release fires", {{1, 0, Down}, {1, 20, Up}, {1, 70, Down}}, 2, 1, {}},
    };
    // Seven takeovers, each 501 ms after the last: only the first five are logged.
    Case changes{"the first five changes are logged", {{1, 0}}, 0, 8, {}};
    for (u32 t = 2; t <= 8; ++t) {
        // Thread 2 comes at 501 ms and thread 8 at 3507, so each finds the previous home silent
        // for one ms more than the limit and replaces it; home ends as 8.
        changes.frames.push_back({t, 501 * (t - 1)});
        if (t <= 6)
            changes.log.push_back(now_runs(t));
    }
    cases.push_back(changes);
    // Ten other threads while the home thread is alive: eight are listed, each once.
    Case others{"eight other threads are logged, each once", {{1, 0}}, 0, 1, {}};
    for (u32 t = 2; t <= 11; ++t) {
        others.frames.push_back({t, 10 * (t - 1)});
        if (t <= 9)
            others.log.push_back(also_ran(t));
    }
    // A second visit by thread 2 must add no line.
    others.frames.push_back({2, 110});
    cases.push_back(others);

    for (const Case& c : cases) {
        fresh();
        for (const Frame& f : c.frames) {
            if (f.key != Same)
                key(kVkF5, f.key == Down);
            frame(f.thread, f.at);
        }
        EXPECT_EQ(std::count(ran.begin(), ran.end(), "go"), c.runs) << c.what;
        EXPECT_EQ(state->home_thread, c.home) << c.what;
        EXPECT_EQ(messages(), c.log) << c.what;
    }
}

// "go" is asked for twice, by key and by name, yet runs once; the unknown name costs a log line
// and does not stop the rest.
TEST_F(Dispatch, KeyAndQueuedNameInOneFrameRunOnce) {
    key(kVkF5, true);
    queue("go");
    queue("missing");
    frame(1, 10);
    EXPECT_EQ(ran, (std::vector<std::string>{"go"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"no action `missing` to run"}));
}

TEST_F(Dispatch, PressesOnAnotherThreadWaitForTheHomeThread) {
    frame(1, 1000); // home thread seen
    key(kVkF5, true);
    frame(2, 1100);
    // The key is still down, so this frame has no new edge and "go" ends up queued once.
    frame(2, 1200);
    EXPECT_TRUE(ran.empty());
    key(kVkF5, false);
    queue("other");
    frame(1, 1300); // home thread: queued press first, then its own
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "other"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"the cheat-input handler also ran on thread 2; presses seen "
                                                    "there are queued for the home thread"}));
}

TEST_F(Dispatch, EarlyStartTakesTheFirstThreadAtOnce) {
    // Zero means no home thread yet: thread 7 is accepted without the 500 ms silence, and the name
    // queued earlier runs in that same frame.
    state->home_thread = 0;
    queue("go");
    frame(7, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"go"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"actions now run on thread 7 (the previous one stopped calling)"}));
}

TEST_F(Dispatch, ModelStreamingIsRetriedUntilTheWaitRunsOut) {
    state->settings.model_wait_ms = 100;
    add("spawn", {}, [](const CallCtx&) { return Status(Error::model_streaming()); });
    queue("spawn");
    // Seven frames, at 0 to 120 ms, give six runs. The request at 40 joins the wait already going:
    // it neither adds a run nor restarts the 100 ms, else no failure would be logged by 120.
    for (u64 t = 0; t <= 120; t += 20) {
        if (t == 40)
            queue("spawn"); // pressed again while waiting: no second run
        frame(1, t);
    }
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "spawn"), 6);
    auto m = messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "action `spawn`: waiting for a model to stream in");
    EXPECT_EQ(m[1], "action `spawn` failed: the model did not stream in in time");
}

TEST_F(Dispatch, ZeroWaitFailsAtOnceAndOtherErrorsAreLogged) {
    state->settings.model_wait_ms = 0;
    add("spawn", {}, [](const CallCtx&) { return Status(Error::model_streaming()); });
    add("broken", {}, [](const CallCtx&) { return Status(Error::refused("no room")); });
    queue("spawn");
    queue("broken");
    // With no wait allowed the "waiting" line is skipped, and the first failure does not keep the
    // second action from running.
    frame(1, 5);
    EXPECT_EQ(messages(), (std::vector<std::string>{"action `spawn` failed: the model did not stream in in time",
                                                    "action `broken` failed: the game refused: no room"}));
}

TEST_F(Dispatch, DoneAfterWaitingIsLogged) {
    u64 calls = 0;
    // The attempts at 100 and 130 ask for more time and the one at 170 succeeds; the wait is
    // counted from the first, 170 - 100 = 70 ms.
    add("late", {}, [&](const CallCtx&) { return ++calls < 3 ? Status(Error::model_streaming()) : Status(); });
    queue("late");
    frame(1, 100);
    frame(1, 130);
    frame(1, 170);
    EXPECT_EQ(messages().back(), "action `late` done after waiting 70 ms");
}

} // namespace

namespace {

struct TitledApp final : ormel::PhoneApp {
    ormel::PhoneAppDescriptor descriptor() override { return {"ostrel", "OSTREL OS", std::nullopt, 512, 1024}; }
    ormel::PhonePageSource page() override { return {}; }
    ormel::Status on_open(const ormel::CallCtx&, ormel::u8&) override { return {}; }
    ormel::Status on_message(const ormel::CallCtx&, ormel::u8&, std::string_view) override { return {}; }
    ormel::Status on_tick(const ormel::CallCtx&, ormel::u8&) override { return {}; }
    ormel::Status on_close(const ormel::CallCtx&) override { return {}; }
};

TEST_F(Dispatch, PhoneToggleFlipsTheChoiceAndRunsNoHandler) {
    state->phone_app = std::make_unique<TitledApp>();
    state->phone_descriptor = state->phone_app->descriptor();
    // An index into `actions`: fresh() adds "go" first and "other" second, so changing that order
    // moves the toggle.
    state->phone_toggle = 1; // "other" plays the toggle
    queue("other");
    frame(1, 100);
    EXPECT_TRUE(state->phone_app_chosen);
    queue("other");
    frame(1, 200);
    EXPECT_FALSE(state->phone_app_chosen);
    EXPECT_TRUE(ran.empty()); // the framework handles the toggle itself
}

} // namespace
