// The mod core's calls of the persisted state: the load at start and the full save
// after lasting changes.
#pragma once

#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Loads the state and publishes its prompt style (the process-wide setting and the style
// in force).
void load_mod_state(const CallCtx& ctx, ModStateCell& state);
// The full save; nothing before the state was loaded.
void save_mod_state(const CallCtx& ctx, const ModState& state);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Full saves asked for since the last reset.
u64 mod_state_saves();
void reset_mod_state_saves();
} // namespace testing_only
#endif

} // namespace ormel
