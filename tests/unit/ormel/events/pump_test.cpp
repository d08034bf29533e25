// The events pump in the running tick: events from the mod's own queue and the bus
// ring reach the handlers registered for them, overwritten and garbage entries are
// survived, and nothing is sampled for a mod that listens to no game.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/ring.h"
#include "ormel/events/local_events.h"
#include "ormel/runtime.h"

namespace {

using namespace ormel;
using namespace bus_test;

// "handler:sender/name/first int" for every call, in order.
std::vector<std::string> g_seen;

std::string describe(const char* who, const ReceivedEvent& e) {
    std::optional<i64> n = event_arg_int(e.values, 0);
    return std::string(who) + ":" + e.sender + "/" + e.name + "/" + (n ? std::to_string(*n) : "-");
}

void listening_mod(Registrar& r) {
    r.add_event_handler("*", [](const CallCtx&, const ReceivedEvent& e) -> Status {
        g_seen.push_back(describe("all", e));
        return {};
    });
    r.add_event_handler("job.done", [](const CallCtx& c, const ReceivedEvent& e) -> Status {
        g_seen.push_back(describe("done", e));
        // Handlers run without the pump's borrow of the context.
        (void)c.context.borrow();
        return Error::failed("no crew");
    });
    r.add_event_handler("job.done", [](const CallCtx&, const ReceivedEvent& e) -> Status {
        g_seen.push_back(describe("done2", e));
        return {};
    });
}

class EventsPump : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        g_seen.clear();
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    void start(std::string settings = "") {
        standin::HostOptions o;
        o.embedded_settings = std::move(settings);
        reinstall(o);
        testing_only::set_registration(listening_mod);
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void tick() {
        host().advance_ms(16);
        ormel_input_hook_entry();
    }
    BusAttachment attachment() { return runtime_cell().state->context.borrow_shared()->bus; }
    void send(std::string_view name, std::vector<EventValue> values) {
        ASSERT_EQ(bus_send_event(attachment(), name, values).value(), true);
    }
    static std::vector<EventValue> one(i64 n) { return {EventValue::of_int(n)}; }
};

TEST_F(EventsPump, EventsReachTheirHandlersInRegistrationOrder) {
    start("[ormel]\nprofile_actions = true\n");
    send("job.done", one(1));
    send("ormel.speech", {EventValue::of_int(1), EventValue::of_text("clear_mod")});
    send("job.started", one(3));
    EXPECT_TRUE(g_seen.empty()); // delivered by the pump, not by sending
    tick();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"all:ormel-vellmark/job.done/1", "done:ormel-vellmark/job.done/1",
                                                "done2:ormel-vellmark/job.done/1", "all:ormel-vellmark/ormel.speech/1",
                                                "all:ormel-vellmark/job.started/3"}));
    EXPECT_TRUE(logged("event `job.done` handler failed: failed: no crew"));
    tick();
    EXPECT_EQ(g_seen.size(), 5u); // each event once
    // Each handler's time goes to the scope of the name it was registered under (the
    // speech phase's sample is the first tick's host check).
    std::vector<std::string> scopes;
    for (const ProfileScope& p : runtime_cell().state->context.borrow()->profile.scopes)
        scopes.push_back(p.name + "=" + std::to_string(p.count));
    EXPECT_EQ(scopes, (std::vector<std::string>{"event:*=3", "event:job.done=2", "timers=2", "speech=1"}));
}

TEST_F(EventsPump, ThreeHundredEventsLeaveTheLastTwoHundredFiftySix) {
    start();
    for (int i = 0; i < 300; ++i)
        send("tick.n", one(i));
    tick();
    EXPECT_TRUE(logged("events: 44 event(s) from other mods were overwritten before this mod read them"));
    ASSERT_EQ(g_seen.size(), 256u);
    EXPECT_EQ(g_seen.front(), "all:ormel-vellmark/tick.n/44");
    EXPECT_EQ(g_seen.back(), "all:ormel-vellmark/tick.n/299");
}

TEST_F(EventsPump, WithoutABusTheModsOwnQueueIsDeliveredOldestFirst) {
    // A foreign layout at every address: no bus.
    for (u32 k = 0; k < bus::kCandidates; ++k)
        std::memcpy(&map_region(k)->magic, "FOREIGN!", 8);
    start();
    ASSERT_EQ(attachment().state, BusState::NotAttached);
    {
        auto ctx = runtime_cell().state->context.borrow();
        for (int i = 0; i < 300; ++i)
            queue_local_event(ctx->local_events, {"job.done", ctx->mod_id, encode_event_payload(one(i))});
        queue_local_event(ctx->local_events, {"job.done", ctx->mod_id, "\x09"}); // does not decode: dropped
        EXPECT_EQ(ctx->local_events.size(), kLocalEventsMax);
    }
    tick();
    ASSERT_EQ(g_seen.size(), 255u * 3);
    EXPECT_EQ(g_seen[0], "all:ormel-vellmark/job.done/45");
    EXPECT_EQ(g_seen.back(), "done2:ormel-vellmark/job.done/299");
    EXPECT_TRUE(runtime_cell().state->context.borrow()->local_events.empty());
}

TEST_F(EventsPump, AGarbageRingIsReadWithinItsBounds) {
    start();
    bus::Block* b = reinterpret_cast<bus::Block*>(bus::candidate_address(0));
    const u64 from = attachment().read_position;
    u64 seed = 7;
    for (bus::Event& e : b->ring) {
        auto* w = reinterpret_cast<u64*>(&e);
        for (usize i = 0; i < sizeof e / 8; ++i)
            w[i] = seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    // Three entries carry the sequence a reader looks for: one with a sender beyond
    // the table, a length beyond the payload and a name that is no UTF-8; one whose
    // payload decodes; one whose payload does not.
    const std::string good = encode_event_payload(one(42));
    for (u64 k = 0; k < 3; ++k) {
        bus::Event& e = b->ring[(from + k) % bus::kRingEntries];
        e.sequence = from + k;
        e.sender = k == 0 ? 0xFFFF : 1;
        e.length = k == 0 ? 0xFFFF : static_cast<u16>(good.size());
        if (k == 0)
            std::memcpy(e.payload + bus::kPayloadMax - good.size(), good.data(), good.size());
        else if (k == 1)
            std::memcpy(e.payload, good.data(), good.size());
        else
            e.payload[0] = 0x09;
        std::memcpy(e.name, k == 0 ? "\xFF\xFE" : "ok.event", k == 0 ? 3 : 9);
    }
    b->event_counter = from + 3;
    tick();
    // The first entry's 448 bytes do not decode as items (garbage first): dropped.
    EXPECT_EQ(g_seen, std::vector<std::string>{"all:ormel-vellmark/ok.event/42"});

    // A counter thrown far ahead: the last 256 entries, none with its sequence.
    g_seen.clear();
    b->event_counter = from + (u64{1} << 62);
    tick();
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(logged(format("events: {} event(s) from other mods were overwritten before this mod read them",
                              (u64{1} << 62) - 3 - 256)));
    // A counter behind the reading position reads nothing, and the position stays.
    b->event_counter = 5;
    tick();
    EXPECT_EQ(attachment().read_position, from + (u64{1} << 62));
    EXPECT_TRUE(g_seen.empty());
}

} // namespace
