// Timed tasks of a mod: run on the home thread's ticks once their time has come.
#pragma once

#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/callable.h"

namespace ormel {

struct CallCtx;
class ModCell;

// What a task answers after a run: run again at `due`, or stop.
struct TimerAnswer {
    bool again;
    u64 due;
    static TimerAnswer stop() { return {false, 0}; }
    static TimerAnswer at(u64 due) { return {true, due}; }
};

using TimerTask = Callable<TimerAnswer(const CallCtx&, u64 now)>;

struct TimerEntry {
    TimerTask task;
    u64 id;
    u64 due;
};

struct Schedule {
    std::vector<TimerEntry> pending; // unordered: removal moves the last entry into the gap
    std::vector<u64> cancelled;      // ids cancelled while their task was in the running batch
    std::vector<u64> running;        // ids of the batch taken out of pending by this tick
    u64 last_id = 0;
    // No pending task is due before this, so a tick with nothing due is one comparison.
    // Every add and re-queue lowers it; only the tick's scan of pending raises it.
    u64 earliest_due = ~u64{0};
};

u64 schedule_timer(Schedule& schedule, u64 due, TimerTask task);
void cancel_timer(Schedule& schedule, u64 id);
// After a batch entry's turn: re-queued under its id, or destroyed.
void reschedule_or_drop(Schedule& schedule, TimerEntry entry, bool again, u64 due);
// Runs every task due at `now`, in due order (ties by id), with no borrow of the
// context held while a task runs.
void run_due_timers(ModCell& cell, u64 now);

} // namespace ormel
