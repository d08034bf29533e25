/*
 * Answers GameInput calls through hand-built method tables, driven by one installed GameInput
 * object. The table functions are not handed that object, so its constructor publishes itself and
 * its State in globals, and its destructor clears them. A caller goes from create to the shared
 * interface, from current_reading to a Reading that holds a copy of the scripted pad, and from
 * there to gamepad_state and release_reading. Setters change the script under the State mutex,
 * while misuse is tallied in atomic counters.
 */
#include "standin/system_modules/gameinput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/pad/gameinput.h"

namespace standin {

using ormel::i32;
using ormel::u32;
using ormel::u64;

namespace gi = ormel::gameinput;

struct GameInput::State {
    std::mutex mu;
    i32 create_result = 0;
    bool null_interface = false;
    std::optional<GameInputPad> pad;
    bool refuse_state = false;
    // Atomic because release_reading and the getters touch them without holding mu.
    std::atomic<u64> creates{0}, readings{0}, live{0}, bad{0};
};

namespace {

GameInput* g_current = nullptr;
GameInput::State* g_state = nullptr;

// Both codes have the top bit set, so as i32 they are negative, the sign that create also takes
// for failure.
constexpr i32 kInvalidArgument = static_cast<i32>(0x80070057);
constexpr i32 kReadingNotFound = static_cast<i32>(0x838A0003);

// The table pointer must come first: callers find the methods through the object's leading
// pointer.
struct Object {
    const void* const* methods;
};

struct Reading {
    const void* const* methods;
    // 1 when handed out, 0 once released; the object itself outlives the 0.
    u32 references;
    GameInputPad pad;
};

ORMEL_MSABI i32 query_interface(void*, const void*, void** out) {
    if (out)
        *out = nullptr;
    return static_cast<i32>(0x80004002); // no other interfaces
}
// Leaves Reading::references alone, so one release still ends a reading.
ORMEL_MSABI u32 add_ref(void*) { return 1; }
ORMEL_MSABI u32 release_interface(void*) { return 1; }
ORMEL_MSABI u64 current_timestamp(void*) { return 0; }

ORMEL_MSABI u32 release_reading(void* self) {
    auto* r = static_cast<Reading*>(self);
    if (r->references == 0) {
        g_state->bad++;
        return 0;
    }
    if (--r->references != 0)
        return r->references;
    g_state->live--;
    // Kept, not freed: a second release must find it to count as a fault.
    return 0;
}

// Reports the pad as it was when the reading was taken, not the current script. A null out or an
// already released reading counts as a bad call; a scripted refusal returns false without being
// counted.
ORMEL_MSABI bool gamepad_state(void* self, gi::GamepadState* out) {
    auto* r = static_cast<Reading*>(self);
    if (out == nullptr || r->references == 0) {
        g_state->bad++;
        return false;
    }
    std::lock_guard<std::mutex> g(g_state->mu);
    if (g_state->refuse_state)
        return false;
    *out =
        gi::GamepadState{r->pad.buttons, r->pad.left_trigger, r->pad.right_trigger, r->pad.left_x, r->pad.left_y, 0, 0};
    return true;
}

// The position in the array is the slot callers index, so entries cannot be moved. Slots without
// an implementation are null and must not be called.
const void* const kReadingMethods[23] = {reinterpret_cast<const void*>(&query_interface),
                                         reinterpret_cast<const void*>(&add_ref),
                                         reinterpret_cast<const void*>(&release_reading),
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         reinterpret_cast<const void*>(&gamepad_state)};
static_assert(gi::kGetGamepadStateSlot == 22 && gi::kReleaseSlot == 2);

// Readings stay allocated until the stand-in goes, so a late release is caught.
struct ReadingArena {
    std::mutex mu;
    // Held by pointer so that a Reading keeps its address when the vector grows.
    std::vector<std::unique_ptr<Reading>> all;
};
ReadingArena& arena() {
    static ReadingArena a;
    return a;
}

ORMEL_MSABI i32 current_reading(void*, u32 kind, void* device, void** out) {
    auto& s = *g_state;
    if (out == nullptr || kind != gi::kKindGamepad || device != nullptr) {
        s.bad++;
        return kInvalidArgument;
    }
    *out = nullptr;
    std::optional<GameInputPad> pad;
    {
        // The pad is copied out and s.mu released before the arena lock is taken, so the two are
        // never held together.
        std::lock_guard<std::mutex> g(s.mu);
        pad = s.pad;
    }
    if (!pad)
        return kReadingNotFound;
    std::lock_guard<std::mutex> g(arena().mu);
    arena().all.push_back(std::make_unique<Reading>(Reading{kReadingMethods, 1, *pad}));
    s.readings++;
    s.live++;
    *out = arena().all.back().get();
    return 0;
}

const void* const kInterfaceMethods[5] = {
    reinterpret_cast<const void*>(&query_interface), reinterpret_cast<const void*>(&add_ref),
    reinterpret_cast<const void*>(&release_interface), reinterpret_cast<const void*>(&current_timestamp),
    reinterpret_cast<const void*>(&current_reading)};
static_assert(gi::kGetCurrentReadingSlot == 4);

Object g_interface{kInterfaceMethods};

// Counts each call that gets past the first check, even one scripted to fail. A negative result
// leaves *out untouched; set_create(0, true) yields success with a null pointer.
ORMEL_MSABI i32 create(void** out) {
    if (g_state == nullptr || out == nullptr)
        return kInvalidArgument;
    auto& s = *g_state;
    s.creates++;
    std::lock_guard<std::mutex> g(s.mu);
    if (s.create_result < 0)
        return s.create_result;
    *out = s.null_interface ? nullptr : &g_interface;
    return s.create_result;
}

} // namespace

GameInput::GameInput() : state_(std::make_unique<State>()) {
    if (g_current != nullptr) {
        std::fprintf(stderr, "stand-in GameInput: installed twice\n");
        std::abort();
    }
    g_current = this;
    g_state = state_.get();
}

// Frees the kept readings, so no reading pointer may be used after this.
GameInput::~GameInput() {
    g_current = nullptr;
    g_state = nullptr;
    std::lock_guard<std::mutex> g(arena().mu);
    arena().all.clear();
}

GameInput* GameInput::current() { return g_current; }
const void* GameInput::create_function() { return reinterpret_cast<const void*>(&create); }

void GameInput::set_create(std::int32_t result, bool null_interface) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->create_result = result;
    state_->null_interface = null_interface;
}

// Affects later readings only; those already handed out keep their copy.
void GameInput::set_pad(std::optional<GameInputPad> pad) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->pad = pad;
}

void GameInput::refuse_gamepad_state(bool on) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->refuse_state = on;
}

std::uint64_t GameInput::creates() const { return state_->creates.load(); }
std::uint64_t GameInput::readings() const { return state_->readings.load(); }
std::uint64_t GameInput::live_readings() const { return state_->live.load(); }
std::uint64_t GameInput::bad_calls() const { return state_->bad.load(); }

} // namespace standin
