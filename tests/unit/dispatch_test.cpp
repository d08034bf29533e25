/*
 * Drives the dispatch phases of a tick directly on a hand-built RuntimeState, with thread ids and
 * times passed in as plain numbers, so that guards, takeovers and retries can be tested without
 * waiting. Key states and queued names go in, frame() carries them through one tick, and the
 * results are read from the list of handlers that ran and from the host's log. What has to last
 * between ticks, such as earlier key states and presses waiting for another thread, is not held by
 * frame(), so the order and times of its calls are part of each test.
 */
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/dispatch.h"
#include "ormel/runtime.h"

namespace {

using namespace ormel;

// The two numbers name the same key in different codes: kF5 is what a binding stores, kVkF5 is the
// Windows virtual key that indexes the keyboard bytes.
constexpr u8 kF5 = 75;
constexpr u8 kVkF5 = 0x74;

class Dispatch : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        set_link_pointer();
        state = std::make_unique<RuntimeState>(std::string("ormel-test"));
        // Thread 1 starts as the home thread, so frame(1, ...) runs actions without a takeover
        // message in the log.
        state->home_thread = 1;
        // The order counts: "go" gets index 0 and "other" index 1, which the phone toggle test
        // relies on.
        add("go", {KeyBinding{0, 0, 0, kF5}});
        add("other", {});
    }
    void add(std::string name, std::vector<KeyBinding> bindings, std::function<Status(const CallCtx&)> body = nullptr) {
        std::string label = name;
        ActionHandler handler = [this, label, body](const CallCtx& c) -> Status {
            // The label is recorded before the body runs, so failed and retried attempts are
            // counted too.
            ran.push_back(label);
            return body ? body(c) : Status();
        };
        state->actions.push_back(ActionState{name, bindings, std::move(handler), bindings, false, std::nullopt});
    }
    // The high bit marks a key as held, as in a Windows keyboard state array.
    void key(u8 vk, bool down) { state->keyboard.bytes[vk] = down ? 0x80 : 0; }
    // One tick's dispatch phases on thread `t` at `now`.
    void frame(u32 t, u64 now) {
        // Key presses and queued names are gathered in one list, which lets the same action be run
        // once; the thread check then decides whether this thread may run it.
        FiredList fired;
        KeyEdges edges;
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

TEST_F(Dispatch, RisingEdgeWithFiftyMillisecondGuard) {
    struct Step {
        u64 at;
        bool down;
    };
    // Hold for several frames: once. Release and press again within 40 ms: nothing,
    // and the press that follows the guard only counts after a new release.
    const Step steps[] = {{0, true}, {16, true}, {32, true}, {48, false}, {64, true}, {80, false}, {200, true}};
    for (const Step& s : steps) {
        key(kVkF5, s.down);
        frame(1, s.at);
    }
    // The runs are those at 0 and 200. The press at 64 is ignored although it comes 64 ms after
    // the first one, as the key was last seen down only 32 ms earlier.
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "go"}));
}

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
    // The key is still held, so this frame brings no second press.
    frame(2, 1200);
    EXPECT_TRUE(ran.empty());
    key(kVkF5, false);
    queue("other");
    frame(1, 1300); // home thread: queued press first, then its own
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "other"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"the cheat-input handler also ran on thread 2; presses seen "
                                                    "there are queued for the home thread"}));
}

TEST_F(Dispatch, SilentHomeThreadIsTakenOverAndStalePressesDropped) {
    frame(1, 1000);
    key(kVkF5, true);
    frame(2, 1400); // home seen 400 ms ago: queued
    key(kVkF5, false);
    frame(2, 1450);
    // The home thread stops; thread 3 calls 2600 ms after the press was queued.
    frame(3, 4000);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(state->home_thread, 3u);
    auto m = messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1], "actions now run on thread 3 (the previous one stopped calling)");
    EXPECT_EQ(m[2], "dropped 1 hotkey press(es) queued on another thread for over 2000 ms");
}

TEST_F(Dispatch, EarlyStartTakesTheFirstThreadAtOnce) {
    // Zero means that no thread has been chosen yet, so the first caller takes over and runs the
    // queued action in the same frame.
    state->home_thread = 0;
    queue("go");
    frame(7, 60'000);
    EXPECT_EQ(ran, (std::vector<std::string>{"go"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"actions now run on thread 7 (the previous one stopped calling)"}));
}

TEST_F(Dispatch, ModelStreamingIsRetriedUntilTheWaitRunsOut) {
    state->settings.model_wait_ms = 100;
    add("spawn", {}, [](const CallCtx&) { return Status(Error::model_streaming()); });
    queue("spawn");
    // Seven frames, 0 to 120, give only six runs, because the 100 ms are used up before a seventh.
    // The waiting message is logged once, not per attempt.
    for (u64 t = 0; t <= 120; t += 20)
        frame(1, t);
    queue("spawn"); // pressed again while waiting: no second run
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
    frame(1, 5);
    // With no time to wait, no waiting message appears, and the first failure does not keep the
    // second action from running.
    EXPECT_EQ(messages(), (std::vector<std::string>{"action `spawn` failed: the model did not stream in in time",
                                                    "action `broken` failed: the game refused: no room"}));
}

TEST_F(Dispatch, DoneAfterWaitingIsLogged) {
    u64 calls = 0;
    add("late", {}, [&](const CallCtx&) { return ++calls < 3 ? Status(Error::model_streaming()) : Status(); });
    queue("late");
    frame(1, 100);
    frame(1, 130);
    frame(1, 170);
    // The attempts at 100 and 130 still wait and the third succeeds at 170, hence 70 ms.
    EXPECT_EQ(messages().back(), "action `late` done after waiting 70 ms");
}

} // namespace

namespace {

// Only the descriptor carries data; the test flips the choice and needs nothing from the page or
// the callbacks.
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
    // The value is an index into state->actions.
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
