/*
 * Decides which actions run in a tick and runs them. Key edges and names queued by other code both
 * fill one list of action indexes; home_thread_check then either lets the calling thread go on
 * with that list or parks the presses for the home thread. run_actions handles waiting retries
 * first, then the new presses, and last a request to open the menu. The queues, held flags and
 * times that link one tick to the next live in RuntimeState.
 */
#include "ormel/dispatch.h"

#include <algorithm>

#include "ormel-rt/host/log.h"
#include "ormel/profile.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {
constexpr u64 kReleaseGuardMs = 50;
constexpr u64 kHomeSilenceMs = 500;
constexpr u64 kCrossThreadMaxAgeMs = 2000;
constexpr usize kOtherThreadsLogged = 8;

bool has(const FiredList& list, u64 index) { return std::find(list.begin(), list.end(), index) != list.end(); }

// Keeps the order in which indexes were first added, which is the order the actions run in.
void add_once(FiredList& list, u64 index) {
    if (!has(list, index))
        list.push_back(index);
}

} // namespace

// Reports an action on the change from not held to held, so holding a key fires once. Any one held
// binding is enough for the action to count as held.
void key_binding_edges(RuntimeState& state, u64 now, FiredList& fired, KeyEdges& edges) {
    // Nothing held before and no key down now: no binding can change, and this is
    // nearly every frame of play.
    if (!state.any_action_held && !any_key_down(state.keyboard)) {
        // Not set in the tick that releases the last action key: any_action_held is still true
        // then, so the full loop runs and the tick after records it.
        state.keys_up_tick = state.ticks;
        return;
    }
    bool any_held = false;
    for (u64 i = 0; i < state.actions.size(); ++i) {
        ActionState& a = state.actions[i];
        bool held = false;
        for (const KeyBinding& b : a.bindings) {
            if (binding_held(b, state.keyboard)) {
                held = true;
                break;
            }
        }
        if (held && !a.held) {
            // A press within 50 ms of the last release is ignored: released at 1000, a press at
            // 1030 is dropped and one at 1050 counts. The min keeps the unsigned difference at 0
            // if `now` is behind the stored time.
            bool guarded = a.last_release && now - std::min(now, *a.last_release) < kReleaseGuardMs;
            if (!guarded) {
                fired.push_back(i);
                edges.push(i);
            }
        } else if (!held && a.held) {
            a.last_release = now;
        }
        // Also set for a guarded press, so that press does not fire late while the key stays down;
        // it takes a new release and press.
        a.held = held;
        any_held = any_held || held;
    }
    state.any_action_held = any_held;
}

// Takes the whole queue at once. A name that matches an action already fired by a key in this tick
// does not run it twice, and with duplicate action names the first one is used.
void pending_action_names(RuntimeState& state, FiredList& fired) {
    for (const std::string& name : take_pending_actions()) {
        bool matched = false;
        for (u64 i = 0; i < state.actions.size(); ++i) {
            if (state.actions[i].name == name) {
                add_once(fired, i);
                matched = true;
                break;
            }
        }
        if (!matched)
            log_fmt("no action `{}` to run", name);
    }
}

// Returns true when thread `t` may run the actions, with `fired` rewritten to include parked
// presses. Another thread takes over only after the home thread has been silent for more than 500
// ms: last seen at 1000, a call at 1500 is parked and one at 1501 becomes the new home.
bool home_thread_check(RuntimeState& state, u32 t, u64 now, FiredList& fired) {
    bool changed = false;
    if (t != state.home_thread) {
        u64 silent = now - std::min(now, state.home_last_seen);
        if (silent <= kHomeSilenceMs) {
            for (u64 index : fired) {
                bool queued = false;
                // An action already parked is not added again and keeps its first time, from which
                // its age is measured.
                for (const QueuedPress& q : state.cross_thread_queue)
                    queued = queued || q.action == index;
                if (!queued)
                    state.cross_thread_queue.push_back({index, now});
            }
            if (std::find(state.other_threads.begin(), state.other_threads.end(), t) == state.other_threads.end() &&
                state.other_threads.size() < kOtherThreadsLogged) {
                state.other_threads.push_back(t);
                log_fmt("the cheat-input handler also ran on thread {}; presses seen there are queued for the home "
                        "thread",
                        t);
            }
            // home_last_seen is left alone on this path; updating it here would make the home
            // thread look active and block a takeover.
            return false;
        }
        state.home_thread = t;
        ++state.home_changes;
        changed = true;
    }
    state.home_last_seen = now;
    // Parked presses go ahead of this tick's own. One parked at 1000 still runs at 3000 and is
    // dropped at 3001.
    FiredList merged;
    u64 dropped = 0;
    for (const QueuedPress& q : state.cross_thread_queue) {
        if (now - std::min(now, q.at) <= kCrossThreadMaxAgeMs)
            add_once(merged, q.action);
        else
            ++dropped;
    }
    state.cross_thread_queue.clear();
    for (u64 index : fired)
        add_once(merged, index);
    fired.swap(merged);
    // Once home_changes reaches 6, takeovers still happen but are no longer logged.
    if (changed && state.home_changes < 6)
        log_fmt("actions now run on thread {} (the previous one stopped calling)", t);
    if (dropped)
        log_fmt("dropped {} hotkey press(es) queued on another thread for over {} ms", dropped, kCrossThreadMaxAgeMs);
    return true;
}

// `first` is the time of the original press and equals `now` on a first try. A retry passes it on
// unchanged, so the wait limit covers all tries together.
void run_action(RuntimeState& state, u64 index, u64 first, u64 now) {
    // The handler can borrow the context through CallCtx, so no exclusive borrow may be open when
    // it starts.
    ORMEL_VERIFY(!state.context.is_borrowed_exclusively());
    ActionState& a = state.actions[index];
    ProfileSample sample(state.context);
    Status result = a.handler.call(CallCtx{state.context, now});
    sample.finish("action:", a.name);
    if (result.is_ok()) {
        if (first != now)
            log_fmt("action `{}` done after waiting {} ms", a.name, now - first);
        return;
    }
    const Error& e = result.error();
    if (e.kind() == ErrorKind::ModelStreaming) {
        // With a limit of 5000 and a press at 1000, the action is queued again up to 5999 and
        // fails at 6000.
        if (now - first < state.settings.model_wait_ms) {
            state.retry_queue.push_back({index, first});
            if (first == now)
                log_fmt("action `{}`: waiting for a model to stream in", a.name);
        } else {
            log_fmt("action `{}` failed: {}", a.name, Error::model_not_loaded());
        }
        return;
    }
    log_fmt("action `{}` failed: {}", a.name, e);
}

void run_actions(RuntimeState& state, const FiredList& fired, u64 now) {
    std::vector<QueuedPress> retries;
    // run_action adds to state.retry_queue while this loop runs. Swapping the old entries out
    // keeps the iteration valid and leaves a new retry for a later call.
    retries.swap(state.retry_queue);
    // Retries skip the menu check below, so an action that was already waiting goes on while a
    // menu is open.
    for (const QueuedPress& r : retries)
        run_action(state, r.action, r.at, now);
    for (u64 index : fired) {
        // Opening (and closing) a mod menu is the menu host's; its handler is not run.
        if (std::optional<usize> menu = menu_of_action(state, index)) {
            open_mod_menu(state, *menu, now);
            continue;
        }
        // While a menu is open only its own action acts, the phone toggle included.
        if (open_menu_host(state))
            continue;
        if (!state.phone_toggle || *state.phone_toggle != index) {
            // A new press of an action still waiting for its model is dropped, which avoids a
            // second entry and a restarted wait.
            bool retrying = false;
            for (const QueuedPress& r : state.retry_queue)
                retrying = retrying || r.action == index;
            if (retrying)
                continue;
            run_action(state, index, now, now);
            continue;
        }
        // Without a phone app the toggle's press is used up with no effect.
        if (state.phone_app) {
            state.phone_app_chosen = !state.phone_app_chosen;
            std::string title = state.phone_descriptor ? state.phone_descriptor->title : std::string();
            show_notification(state.phone_app_chosen ? format("Phone: {}", title) : std::string("Phone: Stock UI"));
        }
    }
    bool requested = false;
    {
        // The borrow ends before open_mod_menu is called. The flag is cleared even if no menu can
        // open or it is open already, so an old request does not open it later. Reading it after
        // the actions lets a handler's request take effect in this same call.
        auto ctx = state.context.borrow();
        requested = ctx->open_menu_request;
        ctx->open_menu_request = false;
    }
    if (requested && !state.menu_hosts.empty() && state.menu_hosts[0].action && !state.menu_hosts[0].open())
        open_mod_menu(state, 0, now);
}

} // namespace ormel
