// The Debug page's actions, by row: one operation for the menu, the phone and the test
// script.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The Debug page's rows by their row number.
namespace debug_row {
inline constexpr u64 kRep50 = 0;
inline constexpr u64 kRep250 = 1;
inline constexpr u64 kRep1000 = 2;
inline constexpr u64 kRepZero = 3;
inline constexpr u64 kUnlockTiers = 4;
inline constexpr u64 kFinishJobs = 5;
inline constexpr u64 kReleaseJailed = 6;
inline constexpr u64 kSkipThreeHours = 7;
inline constexpr u64 kCashToSafe = 8;
inline constexpr u64 kCheckGarageModels = 9;
inline constexpr u64 kFourSoldiers = 10;
inline constexpr u64 kOwnEveryVehicle = 11;
inline constexpr u64 kCheckCalledVehicle = 12;
inline constexpr u64 kResetInvestments = 13;
inline constexpr u64 kLogPosition = 14;
inline constexpr u64 kUnlockHighRisk = 15;
inline constexpr u64 kFreeCalls = 16;
inline constexpr u64 kOwnYacht = 17;
inline constexpr u64 kOwnJet = 18;
inline constexpr u64 kCount = 19;
} // namespace debug_row

// Runs one Debug page row: the menu, the phone's "dbg" action and the test script all
// come here. It borrows the state for the whole action, so the caller holds no borrow.
// A row above 18 does nothing and succeeds. The change is made (and saved) before the
// message is shown: NotInGame when the game had no feed for it. "Log My Position"
// answers the game's error when the boss or his position cannot be read.
Status run_debug_action(const CallCtx& ctx, ModStateCell& state, u64 row);

} // namespace ormel
