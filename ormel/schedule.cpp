/*
 * Keeps a mod's timed tasks and runs those that are due. A tick moves the due entries out of the
 * pending list into a local batch, records their ids as running and calls each with the context
 * released, so a task may itself add or cancel timers. Cancelling an entry of the batch only
 * leaves a mark, which is looked at before its turn and again after it.
 */
#include "ormel/schedule.h"

#include <algorithm>

#include "ormel/context.h"

namespace ormel {

namespace {
bool contains(const std::vector<u64>& ids, u64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void remove_swap(std::vector<u64>& ids, u64 id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) {
        *it = ids.back();
        ids.pop_back();
    }
}
} // namespace

u64 schedule_timer(Schedule& s, u64 due, TimerTask task) {
    // The first id handed out is 1, since the counter is raised before use.
    u64 id = ++s.last_id;
    s.pending.push_back(TimerEntry{std::move(task), id, due});
    s.earliest_due = std::min(s.earliest_due, due);
    return id;
}

// An id that is neither pending nor running is ignored. `earliest_due` stays as it is and may now
// be too early, which costs one scan at most.
void cancel_timer(Schedule& s, u64 id) {
    for (usize i = 0; i < s.pending.size(); ++i) {
        if (s.pending[i].id == id) {
            TimerEntry gone = std::move(s.pending[i]);
            if (i + 1 != s.pending.size())
                s.pending[i] = std::move(s.pending.back());
            s.pending.pop_back();
            return; // `gone` destroys the task without running it
        }
    }
    if (contains(s.running, id) && !contains(s.cancelled, id))
        s.cancelled.push_back(id);
}

void reschedule_or_drop(Schedule& s, TimerEntry entry, bool again, u64 due) {
    auto it = std::find(s.running.begin(), s.running.end(), entry.id);
    if (it != s.running.end())
        s.running.erase(it);
    // A cancel mark wins over the task's wish to run again, so a task can cancel itself while it
    // runs. The mark is used up here.
    if (contains(s.cancelled, entry.id)) {
        remove_swap(s.cancelled, entry.id);
        return;
    }
    if (again) {
        entry.due = due;
        s.earliest_due = std::min(s.earliest_due, due);
        s.pending.push_back(std::move(entry));
    }
}

void run_due_timers(ModCell& cell, u64 now) {
    std::vector<TimerEntry> batch;
    {
        auto ctx = cell.borrow();
        Schedule& schedule = ctx->schedule;
        if (now < schedule.earliest_due)
            return;
        auto& pending = schedule.pending;
        u64 earliest = ~u64{0};
        for (usize i = 0; i < pending.size();) {
            if (pending[i].due > now) {
                earliest = std::min(earliest, pending[i].due);
                ++i;
                continue;
            }
            batch.push_back(std::move(pending[i]));
            // The last entry fills the gap and `i` stays put, because the entry moved in has not
            // been looked at yet.
            if (i + 1 != pending.size())
                pending[i] = std::move(pending.back());
            pending.pop_back();
        }
        // Tasks the batch adds or re-queues lower it again.
        schedule.earliest_due = earliest;
        if (batch.empty())
            return;
        if (batch.size() > 1)
            std::sort(batch.begin(), batch.end(), [](const TimerEntry& a, const TimerEntry& b) {
                // The swaps above mix the order, so ids settle ties: entries (due 50, id 7), (due
                // 50, id 3) and (due 40, id 9) run as 9, 3, 7.
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
        // Recorded before the borrow ends: a task that cancels a later entry of the batch finds it
        // only through this list.
        schedule.running.clear();
        for (const TimerEntry& e : batch)
            schedule.running.push_back(e.id);
    }
    CallCtx call{cell, now};
    for (TimerEntry& entry : batch) {
        bool cancelled;
        {
            auto ctx = cell.borrow_shared();
            cancelled = contains(ctx->schedule.cancelled, entry.id);
        }
        if (cancelled) {
            auto ctx = cell.borrow();
            reschedule_or_drop(ctx->schedule, std::move(entry), false, 0);
            continue;
        }
        TimerAnswer answer = entry.task.call(call, now);
        auto ctx = cell.borrow();
        reschedule_or_drop(ctx->schedule, std::move(entry), answer.again, answer.due);
    }
}

} // namespace ormel
