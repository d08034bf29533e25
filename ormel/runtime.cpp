/*
 * Creates the runtime state and, on each tick, counts the tick and empties the queue of action
 * names handed in from elsewhere, logging those that match no registered action. Start-up answers
 * null, with no state allocated, while the link is not ready.
 */
#include "ormel/runtime.h"

#include "ormel-rt/host.h"
#include "ormel-rt/link.h"
#include "ormel-rt/log.h"

namespace ormel {

RuntimeState* start_runtime(u32 /*mode*/, u32 thread_id) {
    if (!link_ready())
        return nullptr;
    open_log_file(nullptr);
    auto* state = new RuntimeState();
    state->home_thread = thread_id;
    return state;
}

bool runtime_has_action(const RuntimeState& state, std::string_view name) {
    // Sizes are compared first, so memcmp does not read past the shorter name.
    for (const std::string& a : state.action_names)
        if (a.size() == name.size() && host::memcmp(a.data(), name.data(), a.size()) == 0)
            return true;
    return false;
}

void runtime_tick(RuntimeState& state, u64 /*now_ms*/) {
    ++state.ticks;
    for (const std::string& name : take_pending_actions()) {
        if (!runtime_has_action(state, name))
            log_fmt("queued action `{}` is not registered", name);
    }
}

void destroy_runtime_state(RuntimeState* state) { delete state; }

void runtime_unload(RuntimeState& /*state*/, u64 /*now_ms*/) {}

} // namespace ormel
