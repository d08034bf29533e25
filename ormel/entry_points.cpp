// The exported entry points. Each takes the busy flag before it touches the runtime.
#include <atomic>
#include <cstring>

#include "ormel-rt/host/host.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/bus/call.h"
#include "ormel/entry_points.h"
#include "ormel/game/entities/removal.h"
#include "ormel/entry_points.h"
#include "ormel/speech/speech_draw.h"
#include "ormel/startup.h"
#include "ormel/tick.h"
#include "ormel/unload.h"

namespace ormel {

namespace {
constinit RuntimeCell g_cell{};
constinit std::atomic<u8> g_busy{0};
constinit PendingActionQueue g_queue{};

constexpr u32 kUnloadRetries = 250;
} // namespace

RuntimeCell& runtime_cell() { return g_cell; }

bool try_take_busy() { return g_busy.exchange(1, std::memory_order_seq_cst) == 0; }
void release_busy() { g_busy.store(0, std::memory_order_release); }
bool busy_taken() { return g_busy.load(std::memory_order_acquire) != 0; }

PendingActionQueue& pending_actions() { return g_queue; }

void queue_pending_action(std::string_view name) {
    {
        host::LockGuard guard(&g_queue.lock);
        if (!g_queue.names)
            g_queue.names = new std::vector<std::string>();
        g_queue.names->emplace_back(name);
    }
    g_queue.pending.store(1, std::memory_order_release);
}

void release_pending_actions() {
    host::LockGuard guard(&g_queue.lock);
    delete g_queue.names;
    g_queue.names = nullptr;
    g_queue.pending.store(0, std::memory_order_release);
}

std::vector<std::string> take_pending_actions() {
    if (g_queue.pending.exchange(0, std::memory_order_acq_rel) == 0)
        return {};
    std::vector<std::string> taken;
    host::LockGuard guard(&g_queue.lock);
    if (g_queue.names)
        taken.swap(*g_queue.names);
    return taken;
}

namespace {

// The link pointer is set before; start-up checks the block itself.
void start_into_cell(u32 mode, u32 thread_id) {
    RuntimeState* state = start_runtime(mode, thread_id);
    g_cell.state = state;
    g_cell.tag = state ? RuntimeTag::Running : RuntimeTag::Off;
}

} // namespace

extern "C" ORMEL_MSABI void ormel_input_hook_entry() {
    accept_game_table_slot();
    if (!try_take_busy())
        return;
    switch (g_cell.tag) {
    case RuntimeTag::NotStarted: {
        // The thread-id cell is the host's: only ask it once the block is known to be
        // filled. An unfilled block leaves the runtime off, as start-up would.
        set_link_pointer();
        if (!link_ready()) {
            g_cell.tag = RuntimeTag::Off;
            break;
        }
        start_into_cell(1, host::thread_id());
        break;
    }
    case RuntimeTag::Running: runtime_tick(*g_cell.state, now_micros() / 1000); break;
    case RuntimeTag::Off: break;
    }
    release_busy();
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_link_pointers();
void reset_spawned_list();
void reset_runtime_cells() {
    reset_spawned_list();
    reset_speech_movie_numbers();
    destroy_runtime_state(g_cell.state);
    g_cell = RuntimeCell{};
    g_busy.store(0);
    delete g_queue.names;
    g_queue.names = nullptr;
    g_queue.lock = 0;
    g_queue.pending.store(0);
    reset_link_pointers();
}
} // namespace testing_only
#endif

} // namespace ormel

using namespace ormel;

ORMEL_EXPORT ORMEL_MSABI void ormel_early_init() {
    accept_game_table_slot();
    if (!try_take_busy())
        return;
    if (g_cell.tag == RuntimeTag::NotStarted) {
        set_link_pointer();
        start_into_cell(0, 0);
    }
    release_busy();
}

ORMEL_EXPORT ORMEL_MSABI i32 ormel_queue_action(const u8* name, u64 len) {
    std::string_view text(reinterpret_cast<const char*>(name), name ? len : 0);
    if (!valid_utf8(text))
        return -4;
    if (!link_ready())
        return -3;
    if (try_take_busy()) {
        i32 answer = 0;
        switch (g_cell.tag) {
        case RuntimeTag::NotStarted: answer = -3; break;
        case RuntimeTag::Off: answer = -2; break;
        case RuntimeTag::Running: answer = runtime_has_action(*g_cell.state, text) ? 0 : -1; break;
        }
        release_busy();
        if (answer != 0)
            return answer;
    }
    queue_pending_action(text);
    return 0;
}

ORMEL_EXPORT ORMEL_MSABI i32 ormel_unload() {
    if (!link_ready())
        return 1;
    bool taken = try_take_busy();
    for (u32 retry = 0; !taken && retry < kUnloadRetries; ++retry) {
        host::sleep_ms(1);
        taken = try_take_busy();
    }
    if (!taken)
        return -1;
    RuntimeCell old = g_cell;
    if (old.tag != RuntimeTag::Running) {
        g_cell.tag = RuntimeTag::Off;
        release_busy();
        return 1;
    }
    // A thread of the mod still running the library's code would run on in freed memory:
    // this copy stays loaded and running, nothing taken down, until a later unload finds
    // every thread ended.
    if (!run_unload_waits(*old.state)) {
        log_line("unloading: not now, a thread of the mod has not ended (the library stays loaded)");
        release_busy();
        return -1;
    }
    g_cell.tag = RuntimeTag::Off;
    u64 now = now_micros() / 1000;
    log_line("unloading: a hot-reload host stops this copy of the mod");
    runtime_unload(*old.state, now);
    // The host frees this copy next and may map a fresh one: every block taken from
    // its allocator, and the log file's handle, go back now. Nothing runs in this
    // copy again (the tag stays off for good).
    destroy_runtime_state(old.state);
    g_cell.state = nullptr;
    release_pending_actions();
    release_exported_commands();
    release_spawned_list();
    log_line("unloaded");
    close_log_file();
    release_busy();
    return 0;
}
