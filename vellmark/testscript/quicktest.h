// The developer test script: run once a second before the mod tick when the [mod]
// setting quick_test_input is on. The test script feature fills it; until then it
// does nothing.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

void run_quicktest_script(const CallCtx& ctx, ModStateCell& state);

} // namespace ormel
