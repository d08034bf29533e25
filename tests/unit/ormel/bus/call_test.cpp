// The inbound call another mod makes through this mod's slot, and calling another
// mod's entry.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/tables.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"

// Calls this mod's bus entry the way another mod would and checks the answer code, the reply bytes
// and the busy flag. start() runs the first input hook call, which brings the runtime up with the
// commands of test_mod; before that, and after unload, the entry refuses. Kind 3 only queues an
// action name for the next tick, so it works even while the runtime is busy, whereas a command
// runs inside the call and needs both the busy flag and the context. The last test goes the other
// way and reaches the entry through call_mod_entry and the slot table.
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using namespace bus_test;

// Counts runs of the action `hello`. SetUp sets it back to 0 because all tests of the process
// share it.
int g_hellos = 0;

void test_mod(Registrar& r) {
    // The action has no key binding, so in these tests it runs only when its name is queued
    // through kind 3.
    r.register_action("hello", {}, [](const CallCtx&) -> Status {
        ++g_hellos;
        return {};
    });
    r.add_exported_command(
        {"echo", 1, "echo back",
         [](const CallCtx&, const std::vector<EventValue>& args) -> Result<std::vector<EventValue>> { return args; }});
    r.add_exported_command(
        {"fail", 1, "", [](const CallCtx&, const std::vector<EventValue>&) -> Result<std::vector<EventValue>> {
             return Error::failed("it broke down");
         }});
    // Calls this mod's own entry while its command runs.
    r.add_exported_command(
        {"reenter", 1, "", [](const CallCtx&, const std::vector<EventValue>&) -> Result<std::vector<EventValue>> {
             u64 n = 0;
             // The outer call already holds the busy flag, so this one is refused with -2. The
             // code is returned as the command's value, which lets the caller see it in the reply.
             i32 code = bus_inbound_call(1, reinterpret_cast<const u8*>("echo"), 4, nullptr, 0, nullptr, 0, &n);
             return std::vector<EventValue>{EventValue::of_int(code)};
         }});
}

struct Answer {
    i32 code;
    std::string reply;
};

// Wraps the raw entry. The length starts at 99 and the buffer is filled with 0x55, so an entry
// that forgot to set the length would yield a 99-byte reply and fail the comparison.
Answer inbound(u32 kind, std::string_view name, std::string_view args, u64 capacity = 64) {
    std::string reply(capacity, '\x55');
    u64 n = 99;
    i32 code = bus_inbound_call(kind, reinterpret_cast<const u8*>(name.data()), name.size(),
                                reinterpret_cast<const u8*>(args.data()), args.size(),
                                reinterpret_cast<u8*>(reply.data()), capacity, &n);
    reply.resize(n);
    return {code, reply};
}

// Encodes integers as an event payload, the form that both the arguments and the replies of
// commands use.
std::string ints(std::initializer_list<i64> list) {
    std::vector<EventValue> v;
    for (i64 n : list)
        v.push_back(EventValue::of_int(n));
    return encode_event_payload(v);
}

class BusCall : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        g_hellos = 0;
        // The registration has to be in place before start(), since the first hook call is the one
        // that starts the runtime.
        testing_only::set_registration(test_mod);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    void start() {
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    RuntimeState& state() { return *runtime_cell().state; }
    // The attachment is copied out, so the borrow ends with this statement and does not stay open
    // during a later inbound call.
    BusAttachment attachment() { return state().context.borrow_shared()->bus; }
    // The busy flag is free again (and stays free).
    static bool busy_free() {
        // On failure the flag belongs to someone else and must not be released here.
        if (!try_take_busy())
            return false;
        release_busy();
        return true;
    }
};

TEST_F(BusCall, AnswerCodesAndTheBusyFlagAfterEach) {
    std::string payload = ints({5, -6});
    struct Case {
        const char* what;
        u32 kind;
        std::string name;
        std::string args;
        u64 capacity;
        i32 code;
        std::string reply;
    };
    // Error text and command replies treat a small buffer differently. With 6 bytes the text
    // `failed: it broke down` is cut to `failed`, but an encoded reply that is one byte too long
    // is dropped whole with -5, as part of it would not decode. In the reenter case the outer call
    // succeeds with 0 and its reply carries the inner -2.
    const Case cases[] = {
        {"a command's reply", 1, "echo", payload, 64, 0, payload},
        {"any kind but 3 runs a command", 7, "echo", payload, 64, 0, payload},
        {"no such command", 1, "nothing", "", 64, -1, ""},
        {"a name that is not UTF-8", 1, "\xFF", "", 64, -1, ""},
        {"arguments that do not decode", 1, "echo", "\x09", 64, -6, ""},
        {"a failing command's text", 1, "fail", "", 64, -3, "failed: it broke down"},
        {"the text cut to the buffer", 1, "fail", "", 6, -3, "failed"},
        {"a reply longer than the buffer", 1, "echo", payload, payload.size() - 1, -5, ""},
        {"the entry called again while a command runs", 1, "reenter", "", 64, 0, ints({-2})},
        {"kind 3 queues a name", 3, "hello", "", 64, 0, ""},
        {"kind 3 with a name that is not UTF-8", 3, "\xC3", "", 64, -1, ""},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = inbound(c.kind, c.name, c.args, c.capacity);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.reply, c.reply);
        EXPECT_TRUE(busy_free());
    }
    // The kind 3 call has returned 0, yet the action runs only in the next tick, and then once.
    EXPECT_EQ(g_hellos, 0);
    ormel_input_hook_entry();
    EXPECT_EQ(g_hellos, 1);
}

TEST_F(BusCall, BusyWhileATickOrABorrowHoldsTheRuntime) {
    start();
    ASSERT_TRUE(try_take_busy()); // as a tick running on another thread would
    EXPECT_EQ(inbound(1, "echo", "").code, -2);
    EXPECT_EQ(inbound(3, "hello", "").code, 0); // queued all the same
    // Names are not looked up when queued, so an unknown one is also answered with 0; the next
    // tick logs that there is no such action.
    EXPECT_EQ(inbound(3, "nobody", "").code, 0);
    release_busy();
    {
        // Here the busy flag is free but the context is borrowed. The entry takes the flag, finds
        // the context held, and must give the flag back before it answers -2. The inner scope ends
        // the borrow before the tick below.
        auto held = state().context.borrow();
        EXPECT_EQ(inbound(1, "echo", "").code, -2);
        EXPECT_TRUE(busy_free());
    }
    ormel_input_hook_entry();
    EXPECT_EQ(g_hellos, 1);
    EXPECT_TRUE(logged("no action `nobody` to run"));
}

TEST_F(BusCall, NotRunningBeforeStartAndAfterUnload) {
    EXPECT_EQ(inbound(1, "echo", "").code, -4);
    EXPECT_TRUE(busy_free());
    start();
    EXPECT_EQ(inbound(1, "echo", "").code, 0);
    EXPECT_EQ(ormel_unload(), 0);
    // Unload leads back to the same code as before the start, and a refusal must not leave the
    // busy flag taken.
    EXPECT_EQ(inbound(1, "echo", "").code, -4);
    EXPECT_TRUE(busy_free());
}

TEST_F(BusCall, ANullBufferOrLengthIsNeverWritten) {
    start();
    // The echo of no arguments is an empty reply, so the call succeeds although there is neither a
    // buffer nor a place for the length.
    EXPECT_EQ(bus_inbound_call(1, reinterpret_cast<const u8*>("echo"), 4, nullptr, 0, nullptr, 100, nullptr), 0);
    // A null pointer with a length above zero counts as bad input: -1 for the name, and -6 for the
    // arguments below.
    EXPECT_EQ(bus_inbound_call(1, nullptr, 4, nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(bus_inbound_call(1, reinterpret_cast<const u8*>("echo"), 4, nullptr, 3, nullptr, 0, nullptr), -6);
    u64 n = 7;
    std::string payload = ints({1});
    // A null buffer offers no room whatever capacity is claimed, so a reply that is not empty
    // gives -5 and the length is set to 0.
    EXPECT_EQ(bus_inbound_call(1, reinterpret_cast<const u8*>("echo"), 4, reinterpret_cast<const u8*>(payload.data()),
                               payload.size(), nullptr, 100, &n),
              -5);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(busy_free());
}

TEST_F(BusCall, CallingAModOnlyWhileItIsAliveAndItsEntryIsCode) {
    start();
    BusAttachment att = attachment();
    ASSERT_TRUE(att.attached());
    std::string payload = ints({3});
    std::span<const u8> args(reinterpret_cast<const u8*>(payload.data()), payload.size());
    // The mod calls itself through its own slot, so the lookup by name, the entry check and the
    // answer are covered without a second mod.
    Result<ModCallAnswer> self = call_mod_entry(att, "ormel-vellmark", 1, "echo", args, 64, 0);
    ASSERT_TRUE(self.is_ok());
    EXPECT_EQ(self.value().code, 0);
    EXPECT_EQ(self.value().reply, payload);

    bus::Block* b = att.block;
    occupy_slot(b, 5, "ormel-gone", 0);
    // This entry is valid code, so only the age of the heartbeat can decide: 4999 ms is still
    // called, 5000 ms is not.
    b->mods[5].entry = b->mods[att.slot].entry;
    // The heartbeat equals the time used in the case, so the mod counts as alive and the refusal
    // can only come from its entry address.
    occupy_slot(b, 6, "ormel-data", 100000);
    b->mods[6].entry = reinterpret_cast<u64>(b); // readable and writable, not code
    occupy_slot(b, 7, "ormel-noentry", 100000);
    struct Case {
        const char* mod;
        u64 now;
        bool called;
    };
    const Case cases[] = {
        {"ormel-gone", 4999, true},    {"ormel-gone", 5000, false}, // its heartbeat is 5000 ms old
        {"ormel-data", 100000, false}, {"ormel-noentry", 100000, false}, {"ormel-nobody", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        Result<ModCallAnswer> r = call_mod_entry(att, c.mod, 1, "echo", args, 64, c.now);
        EXPECT_EQ(r.is_ok(), c.called);
        if (!c.called) {
            // Every refused case gives the same error kind, whether the mod is stale, unknown or
            // has no callable entry.
            EXPECT_EQ(r.error().kind(), ErrorKind::NoSuchExport);
        }
    }
    EXPECT_TRUE(call_mod_entry(BusAttachment{}, "ormel-vellmark", 1, "echo", args, 64, 0).is_error());
}

} // namespace
