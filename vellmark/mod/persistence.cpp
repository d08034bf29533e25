#include "vellmark/mod/persistence.h"

#include "vellmark/state/persisted_state.h"

namespace ormel {

#if ORMEL_TEST_SEAMS
namespace {
constinit u64 g_saves = 0;
} // namespace
namespace testing_only {
u64 mod_state_saves() { return g_saves; }
void reset_mod_state_saves() { g_saves = 0; }
} // namespace testing_only
#endif

void load_mod_state(const CallCtx& ctx, ModStateCell& state) { (void)load_persisted_state(ctx.context, state); }

// A failed save is handled by the save itself; the caller goes on.
void save_mod_state(const CallCtx& ctx, const ModState& state) {
#if ORMEL_TEST_SEAMS
    ++g_saves;
#endif
    (void)save_persisted_state(ctx.context, ctx.now, state);
}

} // namespace ormel
