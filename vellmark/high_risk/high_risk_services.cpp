// The menus', the phone's and the test script's way into the high-risk preps and launch.
#include "vellmark/high_risk/high_risk_services.h"

#include "ormel/game/world/screen_text.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/high_risk/high_risk_ops.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// The notification reaches other mods' code, so it waits for the borrow to end. A
// refusal is answered too, so that a caller can tell it from success (it shows nothing
// more: the text is already on screen).
template <typename Action>
Status run_heist_action(const CallCtx& ctx, ModStateCell& cell, Action action) {
    HeistActionOutcome outcome;
    {
        auto state = cell.borrow();
        outcome = action(*state);
        if (outcome.changed)
            save_mod_state(ctx, *state);
    }
    if (!outcome.notification.empty())
        (void)show_notification(outcome.notification);
    if (outcome.refused)
        return Error::refused(outcome.notification);
    return {};
}

} // namespace

Status buy_heist_prep(const CallCtx& ctx, ModStateCell& state, HighRiskOp op, u64 prep) {
    return run_heist_action(ctx, state, [&](ModState& s) { return buy_heist_prep(s, op, prep); });
}

Status train_elite_unit(const CallCtx& ctx, ModStateCell& state, HighRiskOp op) {
    return run_heist_action(ctx, state, [&](ModState& s) { return train_elite_unit(s, op); });
}

Status stage_approach_vehicle(const CallCtx& ctx, ModStateCell& state, u64 approach) {
    return run_heist_action(ctx, state, [&](ModState& s) { return stage_approach_vehicle(s, approach); });
}

Status launch_high_risk_op(const CallCtx& ctx, ModStateCell& state, HighRiskOp op) {
    return run_heist_action(ctx, state, [&](ModState& s) { return launch_high_risk_op(s, op); });
}

} // namespace ormel
