/*
 * Drives a mod's timer schedule with hand-picked times and checks which tasks run, in what order,
 * and when they are destroyed. A task is added with schedule_timer under a borrow of the ModCell,
 * run by run_due_timers, and answers either stop or a new due time. The probe tasks write their
 * names to the fixture's runs list and count their destruction in its destroyed counter. Borrows
 * must end before run_due_timers is called, since it needs the cell for itself.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/context.h"
#include "ormel/schedule.h"

namespace {

using namespace ormel;

// A task that records its runs and counts its destruction.
TimerTask probe_task(std::vector<std::string>& runs, int& destroyed, std::string name,
                     std::function<TimerAnswer(const CallCtx&, u64)> body = nullptr) {
    // Holds pointers to the fixture's list and counter, which have to outlive the schedule that
    // owns the task.
    struct Task {
        std::vector<std::string>* runs;
        int* destroyed;
        std::string name;
        std::function<TimerAnswer(const CallCtx&, u64)> body;
        bool moved = false;
        Task(std::vector<std::string>* r, int* d, std::string n, std::function<TimerAnswer(const CallCtx&, u64)> b)
            : runs(r), destroyed(d), name(std::move(n)), body(std::move(b)) {}
        // The moved flag keeps the husks left by moves into the TimerTask and between the
        // schedule's lists out of the count, so one task adds exactly one to destroyed.
        Task(Task&& o) noexcept
            : runs(o.runs), destroyed(o.destroyed), name(std::move(o.name)), body(std::move(o.body)) {
            o.moved = true;
        }
        ~Task() {
            if (!moved)
                ++*destroyed;
        }
        TimerAnswer operator()(const CallCtx& c, u64 now) {
            // The name is recorded before the body runs, so the list shows the start order even
            // when the body adds other tasks.
            runs->push_back(name);
            // Without a body the task runs once and ends.
            return body ? body(c, now) : TimerAnswer::stop();
        }
    };
    return TimerTask(Task(&runs, &destroyed, std::move(name), std::move(body)));
}

class Scheduler : public HostFixture {
protected:
    ModCell cell{std::string("ormel-test")};
    std::vector<std::string> runs;
    int destroyed = 0;
    // The borrow lasts only for the return statement, while the reference stays usable because the
    // cell is a fixture member. Use it for looking at the lists between ticks.
    Schedule& schedule() { return (*cell.borrow()).schedule; }
    u64 add(u64 due, std::string name, std::function<TimerAnswer(const CallCtx&, u64)> body = nullptr) {
        // The borrow ends when add returns, which leaves the cell free for the next
        // run_due_timers.
        auto ctx = cell.borrow();
        return schedule_timer(ctx->schedule, due, probe_task(runs, destroyed, std::move(name), std::move(body)));
    }
};

TEST_F(Scheduler, IdsCountFromOneAndTiesRunInIdOrder) {
    EXPECT_EQ(add(10, "a"), 1u);
    EXPECT_EQ(add(5, "b"), 2u);
    EXPECT_EQ(add(10, "c"), 3u);
    EXPECT_EQ(add(30, "late"), 4u);
    // Only "b" (due 5) is due at 9. "a" and "c" wait for 10.
    run_due_timers(cell, 9);
    EXPECT_EQ(runs, (std::vector<std::string>{"b"}));
    run_due_timers(cell, 20); // both overdue: due order, ties by id
    EXPECT_EQ(runs, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(destroyed, 3);
    // Three one-shot tasks have run and been destroyed. "late", due at 30, is the one left.
    EXPECT_EQ(schedule().pending.size(), 1u);
}

TEST_F(Scheduler, TasksAddedDuringABatchWaitForTheNextTick) {
    add(0, "parent", [&](const CallCtx& c, u64 now) {
        // A task can borrow the context because run_due_timers doesn't hold it during the call.
        // The child is due at once (now is 100), yet it isn't part of the batch already running.
        auto ctx = c.context.borrow();
        schedule_timer(ctx->schedule, now, probe_task(runs, destroyed, "child"));
        return TimerAnswer::stop();
    });
    run_due_timers(cell, 100);
    EXPECT_EQ(runs, (std::vector<std::string>{"parent"}));
    run_due_timers(cell, 100);
    EXPECT_EQ(runs, (std::vector<std::string>{"parent", "child"}));
}

// Ticks with nothing due stop at the earliest due time, so every way a task comes
// due earlier than the ones waiting must lower it: an add from outside, an add and
// a re-queue from inside a task, and a cancel of the earliest must not hide the rest.
TEST_F(Scheduler, TicksBetweenDueTimesSeeEveryTaskThatCameDueEarlier) {
    add(1000, "late");
    // Runs at 19, where it adds "child" for 20 and asks for 30. At 30 it adds nothing and asks for
    // 41, so the tick at 40 finds nothing due and the one at 1000 runs it ahead of "late".
    add(10, "first", [&](const CallCtx& c, u64 now) {
        auto ctx = c.context.borrow();
        if (now < 20)
            schedule_timer(ctx->schedule, 20, probe_task(runs, destroyed, "child"));
        return TimerAnswer::at(now + 11);
    });
    // Has the earliest due time of all and is cancelled before the first tick. "first", due at 10,
    // must still be found afterwards.
    u64 early = add(5, "cancelled");
    const auto tick = [&](u64 now) {
        // The "@" marks share the list with the task names, so the final comparison shows in which
        // tick each task ran.
        runs.push_back("@" + std::to_string(now));
        run_due_timers(cell, now);
    };
    {
        auto ctx = cell.borrow();
        cancel_timer(ctx->schedule, early);
    }
    tick(5);
    // Due at 8, before the 10 that was the earliest until now, so the tick at 9 has to notice it.
    add(8, "outside");
    tick(9);
    tick(19);
    tick(20);
    tick(30);
    tick(40);
    tick(1000);
    EXPECT_EQ(runs, (std::vector<std::string>{"@5", "@9", "outside", "@19", "first", "@20", "child", "@30", "first",
                                              "@40", "@1000", "first", "late"}));
}

TEST_F(Scheduler, PeriodicTaskRunsAtMostOncePerTick) {
    // The next due time comes from now, not from the old due time, so missed ticks aren't made up.
    // Runs at 100, 101 and 250 make three, although 149 ms lie between the last two.
    add(0, "tick", [](const CallCtx&, u64 now) { return TimerAnswer::at(now + 1); });
    run_due_timers(cell, 100);
    run_due_timers(cell, 100); // same millisecond: not due yet
    run_due_timers(cell, 101);
    run_due_timers(cell, 101);
    run_due_timers(cell, 250);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(Scheduler, CancellingPendingRunningAndUnknownIds) {
    // Ids are 1 for "a", 2 for "b" and 3 for "c". The body names the first two by number, so the
    // order of the adds matters.
    u64 a = add(0, "a", [&](const CallCtx& c, u64) {
        auto ctx = c.context.borrow();
        cancel_timer(ctx->schedule, 2); // B is in this batch, after A
        cancel_timer(ctx->schedule, 2);
        cancel_timer(ctx->schedule, 1); // itself, then asks to run again
        cancel_timer(ctx->schedule, 999);
        // Tasks of the running batch can't be dropped on the spot, so their ids are noted: 2 once
        // despite two calls, then 1. The unknown 999 leaves no trace.
        EXPECT_EQ(ctx->schedule.cancelled, (std::vector<u64>{2, 1}));
        // The cancel wins over the request to run again, so "a" ends here.
        return TimerAnswer::at(1000);
    });
    add(0, "b");
    u64 c = add(500, "c");
    {
        auto ctx = cell.borrow();
        cancel_timer(ctx->schedule, c); // pending: destroyed at once, never runs
    }
    EXPECT_EQ(destroyed, 1);
    run_due_timers(cell, 10);
    EXPECT_EQ(runs, (std::vector<std::string>{"a"}));
    // "c" was destroyed by the cancel before the tick, "b" without having run, and "a" after its
    // one run.
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(schedule().pending.empty());
    EXPECT_TRUE(schedule().running.empty());
    EXPECT_TRUE(schedule().cancelled.empty());
    {
        auto ctx = cell.borrow();
        cancel_timer(ctx->schedule, a); // ended: nothing happens
    }
    EXPECT_EQ(destroyed, 3);
}

TEST_F(Scheduler, RequeuedTaskKeepsItsId) {
    u64 id = add(0, "p", [](const CallCtx&, u64 now) { return TimerAnswer::at(now + 10); });
    run_due_timers(cell, 0);
    run_due_timers(cell, 10);
    // The id returned by the first add still names the task after two re-queues, so the owner can
    // cancel a periodic task at any time.
    EXPECT_EQ(schedule().pending.at(0).id, id);
    {
        auto ctx = cell.borrow();
        cancel_timer(ctx->schedule, id);
    }
    // Without the cancel the task would be due at 20 and run a third time here.
    run_due_timers(cell, 100);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Scheduler, PendingTasksAreDestroyedWithTheSchedule) {
    {
        // Declared before the borrow, so the borrow is released first and the cell, with its
        // pending task, is destroyed after it.
        ModCell local{std::string("x")};
        auto ctx = local.borrow();
        schedule_timer(ctx->schedule, 5, probe_task(runs, destroyed, "never"));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(runs.empty());
}

TEST_F(Scheduler, SchedulingWhileTheContextIsBorrowedIsFatal) {
    auto report = host().expect_fatal([&] {
        // Keeps the borrow alive across the call. The schedule is empty, but run_due_timers has to
        // borrow the cell even to find that out.
        auto held = cell.borrow();
        run_due_timers(cell, 0);
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("already borrowed"), std::string::npos);
}

} // namespace
