// The mod's once-a-second tick: the job clock, the steps of every feature in their
// fixed order, each group of steps under one borrow of the state, and the periodic save.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/schedule.h"
#include "vellmark/state/notices.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

struct ModTickTask {
    u64 period = 1000;
    SharedModState state;
    u8 quick_test = 0;

    TimerAnswer operator()(const CallCtx& ctx, u64 now);
};

struct TickWorldResult {
    std::optional<std::string> error;
    bool stop = false;
};
TickWorldResult tick_world(const CallCtx& ctx, ModStateCell& state);

// What the job clock reads while the boss can be seen.
struct ClockReading {
    u32 hour = 0;
    u32 minute = 0;
    bool frozen = false;
    MapPoint boss; // the boss's (x, y)
};
// Step 1: the job clock counts the game clock's minutes (a jump of more than 780
// counts nothing) and, while the game holds its clock still, 5000 ms of real time as
// one minute. `reading` is none while the boss is missing.
void job_clock_step(ModState& state, u64 now, const std::optional<ClockReading>& reading);

// The game clock and its frozen bit; none without a game image.
std::optional<ClockReading> read_game_clock();

// Step 5: the unlock notices of the two high-risk ops, each once.
void high_risk_unlock_notices(const CallCtx& ctx, ModState& state, Notices& notices);

// Step 22: every 60000 ms, a save while a job or a manager exists.
void periodic_save(const CallCtx& ctx, ModState& state);

} // namespace ormel
