// What the menu pages share with the phone app and the test script: the Debug page's
// actions and the controls help line. The menu pages fill the bodies; until then each
// action does nothing and succeeds.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// The Debug page's rows: "Finish Running Jobs Now" and the others by their row number.
namespace debug_row {
inline constexpr u64 kFinishJobs = 5;
inline constexpr u64 kCashToSafe = 8;
inline constexpr u64 kCheckGarageModels = 9;
inline constexpr u64 kFourSoldiers = 10;
inline constexpr u64 kOwnEveryVehicle = 11;
inline constexpr u64 kCheckCalledVehicle = 12;
inline constexpr u64 kResetInvestments = 13;
} // namespace debug_row

// Runs one Debug page row; borrows the state for the whole action, so the caller holds
// no borrow. A row above 18 does nothing.
Status run_debug_action(const CallCtx& ctx, ModStateCell& state, u64 row);

// The controls help line in a resolved prompt style (0 Keyboard, 1 PlayStation, 2 Xbox)
// with the menu key and the pad menu chord (0 LbUp, 1 RbUp, 2 LbRb, 3 Off).
std::string controls_help_text(u8 style, const std::optional<std::string>& menu_key, u8 chord);

} // namespace ormel
