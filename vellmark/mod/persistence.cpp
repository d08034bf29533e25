#include "vellmark/mod/persistence.h"

#include "vellmark/controls/controls.h"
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

void load_mod_state(const CallCtx& ctx, ModStateCell& state) {
    (void)load_persisted_state(ctx.context, state);
    // The saved prompt style is handed on, and the style in force worked out from it.
    set_prompt_style_setting(state.borrow_shared()->prompt_style);
    const PromptStyle resolved = resolve_prompt_style(ctx);
    state.borrow()->prompt_style_resolved = resolved;
}

// A failed save is handled by the save itself; the caller goes on. Nothing is saved
// before the start loaded the state.
void save_mod_state(const CallCtx& ctx, const ModState& state) {
#if ORMEL_TEST_SEAMS
    ++g_saves;
#endif
    if (!state.loaded)
        return;
    (void)save_persisted_state(ctx.context, ctx.now, state);
}

} // namespace ormel
